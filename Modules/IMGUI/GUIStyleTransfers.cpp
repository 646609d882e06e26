#include "Modules/IMGUI/GUIStyleTransfers.h"

#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/Serialization/ManagedWrappedValueTransfers.h"
#include "Runtime/Mono/Serialization/ManagedWrappedValues.h"
#include "Runtime/Mono/Serialization/TransferRegistries.h"

namespace
{
struct GUIStyleTraits
{
    using Value = GUIStyle;
    static const char* TypeName() { return "GUIStyle"; }
    // An empty name, the states, offsets, font, ints, floats and flags.
    static constexpr uint64_t kMinimumStreamSize = 348;
    static constexpr bool kHasReferences = true;

    static void Describe(TypeTreeBuildTransfer& visitor, Value& style) { style.Transfer(visitor); }
    static void SafeReadBody(SafeReadTransfer& visitor, Value& style) { style.Transfer(visitor); }
    template<class V> static bool ReadBody(V& visitor, Value& style)
    {
        // The name's count is the one stored count inside: refused, the
        // style is not stored.
        const bool flagged = visitor.GetCachedReader().IsOutOfBounds();
        style.Transfer(visitor);
        return flagged || !visitor.GetCachedReader().IsOutOfBounds();
    }
    static void WriteBody(BinaryWriteTransfer& visitor, Value& style) { style.Transfer(visitor); }
    static void RemapReferences(PPtrRemapTransfer& visitor, Value& style) { style.RemapReferences(visitor); }
    static void AfterRead(ManagedObjectRef style)
    {
        IMGUIModuleInterface* gui = GetIMGUIInterface();
        if (gui != nullptr)
            InvokeGUIStyleAfterDeserialize(gui->GetGUIStyleClass(), style);
    }
};
} // namespace

void AddGUIStyleTransferEntries()
{
    IMGUIModuleInterface* gui = GetIMGUIInterface();
    MonoClass* styleClass = gui != nullptr ? gui->GetGUIStyleClass() : nullptr;
    if (styleClass == nullptr)
        return;
    for (uint8_t kind : {kManagedBinaryRead, kManagedBinaryReadSwapped, kManagedBinaryWrite, kManagedTypeTreeBuild,
                         kManagedPPtrRemap, kManagedSafeRead})
    {
        TransferFunctionRegistry* registry = GetTransferRegistry(kind);
        if (registry == nullptr)
            continue;
        TransferFunctionEntry entry;
        entry.managedClass = styleClass;
        entry.transferSingle = wrapped_values::SingleTransfer<GUIStyleTraits>(kind);
        entry.transferArray = wrapped_values::ArrayTransfer<GUIStyleTraits>(kind);
        entry.hasReferences = 1;
        AddTransferEntry(*registry, entry);
    }
}
