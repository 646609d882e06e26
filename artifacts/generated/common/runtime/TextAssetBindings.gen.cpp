#include "artifacts/generated/common/runtime/TextAssetBindings.gen.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace TextAssetBindings
{
ManagedStringRef get_text(ManagedObjectRef self)
{
    TextAsset* asset = NativeSelfOrRaise<TextAsset>(self);
    return asset != nullptr ? TextAssetGetText(*asset) : nullptr;
}

ManagedArrayRef get_bytes(ManagedObjectRef self)
{
    TextAsset* asset = NativeSelfOrRaise<TextAsset>(self);
    return asset != nullptr ? reinterpret_cast<ManagedArrayRef>(TextAssetGetBytes(*asset)) : nullptr;
}

void Internal_CreateTextAsset(ManagedObjectRef self)
{
    auto* asset = new (kMemBaseObject, 16, __FILE__, __LINE__) TextAsset(kMemBaseObject, kObjectCreateNormal);
    if (asset == nullptr)
        return;
    AssignInstanceIDAndRegister(asset);
    asset->Reset();
    asset->AwakeAfterLoad(0);
    BindManagedWrapper(self, asset);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.TextAsset::get_text", InternalCallAddress(&get_text)},
    {"OrvixEngine.TextAsset::get_bytes", InternalCallAddress(&get_bytes)},
    {"OrvixEngine.TextAsset::Internal_CreateTextAsset", InternalCallAddress(&Internal_CreateTextAsset)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace TextAssetBindings

void RegisterTextAssetBindings()
{
    for (size_t i = 0; i < TextAssetBindings::kInternalCallCount; ++i)
        RegisterInternalCall(TextAssetBindings::kInternalCalls[i].managedName,
                             TextAssetBindings::kInternalCalls[i].function);
}
