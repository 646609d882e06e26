#pragma once
// How managed calls find their methods by name: a static call's class through
// the MonoManager's class lookup; the method is the first of that name in
// the class or its bases.

// Installs the method lookup of managed calls.
void InstallManagedCallEntry();
