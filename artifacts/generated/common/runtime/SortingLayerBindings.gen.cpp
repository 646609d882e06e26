#include "artifacts/generated/common/runtime/SortingLayerBindings.gen.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Objects/TagManager.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace SortingLayerBindings
{
ScriptingArray* GetSortingLayerIDsInternal()
{
    // Gathered first so that no manager call runs while the array is filled.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    const int32_t count = GetSortingLayerCount();
    if (!ids.resize_uninitialized(static_cast<size_t>(count)))
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ids[static_cast<size_t>(i)] = static_cast<int32_t>(GetSortingLayerUniqueID(i));
    ManagedArrayRef array = NewManagedArray(GetManagedInt32Class(), static_cast<int>(sizeof(int32_t)), count);
    if (array != nullptr && count > 0)
        std::memcpy(ManagedArrayElementAddress(array, 0, static_cast<int>(sizeof(int32_t))), ids.data(),
                    ids.size() * sizeof(int32_t));
    return array;
}

int32_t GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}

int32_t GetLayerValueFromName(ManagedStringRef name)
{
    return GetSortingLayerValueFromName(EngineStringFromManaged(name));
}

int32_t NameToID(ManagedStringRef name)
{
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromName(EngineStringFromManaged(name)))
                           : 0;
}

ManagedStringRef IDToName(int32_t id)
{
    return NewManagedStringFrom(GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(id)));
}

bool IsValid(int32_t id)
{
    const TagManager* tags = GetTagManager();
    // Without a manager only the default layer exists.
    return tags != nullptr ? tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)) : id == 0;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.SortingLayer::GetSortingLayerIDsInternal", InternalCallAddress(&GetSortingLayerIDsInternal)},
    {"OrvixEngine.SortingLayer::GetLayerValueFromID", InternalCallAddress(&GetLayerValueFromID)},
    {"OrvixEngine.SortingLayer::GetLayerValueFromName", InternalCallAddress(&GetLayerValueFromName)},
    {"OrvixEngine.SortingLayer::NameToID", InternalCallAddress(&NameToID)},
    {"OrvixEngine.SortingLayer::IDToName", InternalCallAddress(&IDToName)},
    {"OrvixEngine.SortingLayer::IsValid", InternalCallAddress(&IsValid)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace SortingLayerBindings
