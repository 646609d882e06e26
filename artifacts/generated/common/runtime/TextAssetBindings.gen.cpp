#include "artifacts/generated/common/runtime/TextAssetBindings.gen.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/TextAsset/TextAsset.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace TextAssetBindings
{
ManagedStringRef get_text(ManagedObjectRef self)
{
    TextAsset* asset = NativeSelfOrRaise<TextAsset>(self);
    return asset != nullptr ? NewManagedString(asset->GetScript().c_str()) : nullptr;
}

ManagedArrayRef get_bytes(ManagedObjectRef self)
{
    TextAsset* asset = NativeSelfOrRaise<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    const EngineString& text = asset->GetScript();
    const int length = static_cast<int>(text.size());
    ManagedArrayRef array = NewManagedArray(GetStandardManagedClasses().byteClass, 1, length);
    if (array != nullptr && length > 0)
        std::memcpy(ManagedArrayElementAddress(array, 0, 1), text.c_str(), static_cast<size_t>(length));
    return array;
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
