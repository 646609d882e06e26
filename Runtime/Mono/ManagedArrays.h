#pragma once
// Managed arrays as the runtime lays them out, and the few services the
// bindings use on them. Creation goes through the runtime loader's entry;
// without a runtime no array can be made and creation gives null.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ScriptingRuntime.h"

struct ScriptingClass;

// Header, bounds (null for one dimension), element count, then the elements
// 32 bytes into the object.
struct ScriptingArray
{
    ScriptingObjectHeader header;
    void* bounds;
    uintptr_t maxLength;
};
static_assert(sizeof(ScriptingArray) == 32, "elements start 32 bytes into a managed array");

using ManagedArrayRef = ScriptingArray*;

using ManagedArrayCreator = ManagedArrayRef (*)(ScriptingClass* elementClass, int elementSize, int length);
void SetManagedArrayCreator(ManagedArrayCreator creator);

// A new array of length elements in the current domain; null without a runtime.
ManagedArrayRef NewManagedArray(ScriptingClass* elementClass, int elementSize, int length);
// Element count narrowed to an int; 0 for a null array.
int GetManagedArrayLength(ManagedArrayRef array);
// Not checked against the length.
void* ManagedArrayElementAddress(ManagedArrayRef array, int index, int elementSize);
