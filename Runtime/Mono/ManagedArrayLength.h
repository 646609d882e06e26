#pragma once
// The element count of a managed array, read straight from the object: no
// call into the runtime and no null check, so the caller passes a live array.
#include <cstdint>

struct ScriptingArray;

uint64_t GetManagedArrayLengthUnchecked(const ScriptingArray* array);
