#pragma once
// How a prepared managed call reaches the runtime: a static call finds its
// class through the MonoManager's class lookup, a call on an object through
// the object's class and its bases; the method is the first of that name.

// Installs the entry for managed calls and the static-method lookup.
void InstallManagedCallEntry();
