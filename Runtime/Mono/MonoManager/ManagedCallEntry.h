#pragma once
// How managed calls find their methods by name: a static call's class through
// the MonoManager's class lookup; the method is the first of that name in
// the class or its bases.

// Installs the method lookup of managed calls, the script list of
// scriptable-object creation, and the refill of the engine's classes and
// methods that exception logging and script creation use.
void InstallManagedCallEntry();
