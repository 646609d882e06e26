#pragma once
// The conversions between the basic numeric types, and from stored type ids
// into type-record fields, that the converting reader applies when a field
// is stored with another type than it is declared with.

// Registers the 79 (stored, declared) pairs.
void RegisterBuiltinConversions();
// Empties the conversion registry.
void UnregisterBuiltinConversions();
