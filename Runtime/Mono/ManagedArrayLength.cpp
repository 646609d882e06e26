#include "Runtime/Mono/ManagedArrayLength.h"

#include "Runtime/Mono/ManagedArrays.h"

uint64_t GetManagedArrayLengthUnchecked(const ScriptingArray* array)
{
    // The runtime keeps the count in the word just before the elements.
    return uint64_t(array->maxLength);
}
