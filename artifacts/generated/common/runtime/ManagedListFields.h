#pragma once
// Native access to a managed System.Collections.Generic.List<T>: its item
// array, element count and version counter, found by field name (their
// offsets differ between runtime class libraries) and cached per list class
// until the next assembly reload.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

struct ScriptingArray;

struct ManagedListFields
{
    // Null when the runtime is not loaded or the object is no such list.
    static const ManagedListFields* Of(ManagedObjectRef list);

    ScriptingArray* GetItems(ManagedObjectRef list) const;
    // A new item array of the count, stored through the runtime's write barrier.
    ScriptingArray* ReplaceItems(ManagedObjectRef list, int32_t count) const;
    void SetCount(ManagedObjectRef list, int32_t count) const;
    void BumpVersion(ManagedObjectRef list) const;

    void* listClass = nullptr;
    void* itemsField = nullptr;
    uint32_t itemsOffset = 0;
    uint32_t sizeOffset = 0;
    uint32_t versionOffset = 0;
};
