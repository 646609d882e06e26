#include "Runtime/Mono/Serialization/TransferRegistries.h"

#include <new>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/Serialization/ManagedCollectionTransfers.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfers.h"
#include "Runtime/Mono/Serialization/ManagedNestedClassTransfers.h"
#include "Runtime/Mono/Serialization/ManagedReferenceTransfers.h"
#include "Runtime/Mono/Serialization/ManagedWrappedValueTransfers.h"
#include "Runtime/Mono/Serialization/TransferManagedFields.h"

namespace
{
// Built and cleared on the thread that loads the assemblies while no command
// list is being built; read without locks.
dynamic_array<TransferFunctionRegistry*>* g_Registries = nullptr;
ManagedListLayout g_ListLayout;

dynamic_array<TransferFunctionRegistry*>& Registries()
{
    if (g_Registries == nullptr)
    {
        void* block = AllocateMemory(sizeof(dynamic_array<TransferFunctionRegistry*>), 16, kMemSerialization,
                                     kAllocateOptionNone, __FILE__, __LINE__);
        g_Registries = new (block) dynamic_array<TransferFunctionRegistry*>(kMemDynamicArray);
    }
    return *g_Registries;
}

void FreeRegistryTable()
{
    if (g_Registries == nullptr)
        return;
    ClearTransferRegistries();
    g_Registries->~dynamic_array();
    FreeMemory(g_Registries, kMemSerialization);
    g_Registries = nullptr;
}

MonoClass* RegistryClass(ScriptingClass* klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

void RowClasses(MonoClass* (&classes)[kManagedValueRowCount])
{
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    const CoreManagedClasses& core = GetCoreManagedClasses();
    classes[kRowInt32] = RegistryClass(standard.int32Class);
    classes[kRowBoolean] = RegistryClass(standard.booleanClass);
    classes[kRowSingle] = RegistryClass(standard.singleClass);
    classes[kRowString] = RegistryClass(standard.stringClass);
    classes[kRowVector3] = RegistryClass(core.vector3);
    classes[kRowVector3Int] = RegistryClass(core.vector3Int);
    classes[kRowVector2] = RegistryClass(core.vector2);
    classes[kRowVector2Int] = RegistryClass(core.vector2Int);
    classes[kRowQuaternion] = RegistryClass(core.quaternion);
    classes[kRowColor] = RegistryClass(core.color);
    classes[kRowBounds] = RegistryClass(core.bounds);
    classes[kRowBoundsInt] = RegistryClass(core.boundsInt);
    classes[kRowByte] = RegistryClass(standard.byteClass);
    classes[kRowInt16] = RegistryClass(standard.int16Class);
    classes[kRowInt64] = RegistryClass(standard.int64Class);
    classes[kRowChar] = RegistryClass(standard.charClass);
    classes[kRowVector4] = RegistryClass(core.vector4);
    classes[kRowRect] = RegistryClass(core.rect);
    classes[kRowRectInt] = RegistryClass(core.rectInt);
    classes[kRowMatrix4x4] = RegistryClass(core.matrix4x4);
    classes[kRowColor32] = RegistryClass(core.color32);
    classes[kRowLayerMask] = RegistryClass(core.layerMask);
    classes[kRowPropertyName] = RegistryClass(core.propertyName);
    classes[kRowAnimationCurve] = RegistryClass(core.animationCurve);
    classes[kRowGradient] = RegistryClass(core.gradient);
    classes[kRowRectOffset] = RegistryClass(core.rectOffset);
    classes[kRowSByte] = RegistryClass(standard.sByteClass);
    classes[kRowUInt16] = RegistryClass(standard.uInt16Class);
    classes[kRowUInt32] = RegistryClass(standard.uInt32Class);
    classes[kRowUInt64] = RegistryClass(standard.uInt64Class);
    classes[kRowDouble] = RegistryClass(standard.doubleClass);
}

uint32_t RowMetaFlags(int32_t row)
{
    return row == kRowBoolean ? 0x100u : row == kRowChar ? 0x2000000u : 0u;
}

TransferFunctionRegistry* BuildRegistry(uint8_t kind, MonoClass* const (&classes)[kManagedValueRowCount])
{
    void* block =
        AllocateMemory(sizeof(TransferFunctionRegistry), 16, kMemSerialization, kAllocateOptionNone, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    TransferFunctionRegistry* registry = new (block) TransferFunctionRegistry();
    ClearTransferEntries(*registry);
    for (int32_t row = 0; row < kManagedValueRowCount; ++row)
    {
        TransferFunctionEntry entry;
        entry.managedClass = classes[row];
        const bool wrapped = IsWrappedValueRow(row);
        entry.transferSingle = wrapped ? GetWrappedValueTransfer(kind, row) : GetValueSingleTransfer(kind, row);
        entry.transferArray = wrapped ? GetWrappedValueArrayTransfer(kind, row) : GetValueArrayTransfer(kind, row);
        entry.transferFixedBuffer = GetFixedBufferTransfer(kind, row);
        entry.metaFlags = RowMetaFlags(row);
        AddTransferEntry(*registry, entry);
    }
    registry->callbackCommandTransfer = GetCallbackCommandTransfer(kind);
    registry->collectionTransfer = GetCollectionTransfer(kind);
    registry->nestedClassEntry.transferSingle = GetNestedClassTransfer(kind);
    registry->nestedClassEntry.transferArray = GetNestedClassArrayTransfer(kind);
    registry->objectReferenceEntry.managedClass = RegistryClass(GetCoreManagedClasses().objectClass);
    registry->objectReferenceEntry.transferSingle = GetObjectReferenceTransfer(kind);
    registry->objectReferenceEntry.transferArray = GetObjectReferenceArrayTransfer(kind);
    registry->objectReferenceEntry.hasReferences = 1;
    return registry;
}

void RebuildTransferRegistries()
{
    ClearTransferRegistries();
    BuildTransferRegistries();
}

// Before the loaded-assemblies list's other entries run, as the registries of
// other modules are added through that list.
const RegisterRuntimeInitializeAndCleanup s_TransferRegistriesRegistration(
    [](void*) { GetEngineCallbacks().afterAssemblyReload.Register(&RebuildTransferRegistries); },
    [](void*) {
        GetEngineCallbacks().afterAssemblyReload.Unregister(&RebuildTransferRegistries);
        FreeRegistryTable();
    },
    -1);
} // namespace

TransferFunctionRegistry* GetTransferRegistry(int32_t kind)
{
    dynamic_array<TransferFunctionRegistry*>& table = Registries();
    if (kind < 0 || static_cast<size_t>(kind) >= table.size())
        return nullptr;
    return table[kind];
}

void SetTransferRegistry(int32_t kind, TransferFunctionRegistry* registry)
{
    if (kind < 0)
        return;
    dynamic_array<TransferFunctionRegistry*>& table = Registries();
    while (table.size() <= static_cast<size_t>(kind))
    {
        if (!table.push_back(nullptr))
            return;
    }
    table[kind] = registry;
}

void ClearTransferRegistries()
{
    if (g_Registries == nullptr)
        return;
    for (TransferFunctionRegistry*& registry : *g_Registries)
    {
        if (registry == nullptr)
            continue;
        ClearTransferEntries(*registry);
        registry->~TransferFunctionRegistry();
        FreeMemory(registry, kMemSerialization);
        registry = nullptr;
    }
    g_Registries->FreeStorage();
}

void BuildTransferRegistries()
{
    FindManagedListLayout();
    MonoClass* classes[kManagedValueRowCount];
    RowClasses(classes);
    for (uint8_t kind : {kManagedBinaryRead, kManagedBinaryReadSwapped, kManagedBinaryWrite, kManagedTypeTreeBuild,
                         kManagedPPtrRemap, kManagedSafeRead})
        SetTransferRegistry(kind, BuildRegistry(kind, classes));
}

void AddTransferEntry(TransferFunctionRegistry& registry, const TransferFunctionEntry& entry)
{
    registry.entries.push_back(entry);
}

void ClearTransferEntries(TransferFunctionRegistry& registry)
{
    registry.entries.FreeStorage();
}

const ManagedListLayout& GetManagedListLayout()
{
    return g_ListLayout;
}

void FindManagedListLayout()
{
    g_ListLayout = ManagedListLayout();
    // Neither field has the element type, so the generic definition's layout
    // is every instance's.
    MonoClass* list = FindManagedClassInImage(GetCorlibImage(), "System.Collections.Generic", "List`1");
    MonoClassField* items = list != nullptr ? GetManagedClassField(list, "_items") : nullptr;
    MonoClassField* size = list != nullptr ? GetManagedClassField(list, "_size") : nullptr;
    if (items == nullptr || size == nullptr)
        return;
    g_ListLayout.itemsOffset = static_cast<int32_t>(GetManagedFieldOffset(items));
    g_ListLayout.sizeOffset = static_cast<int32_t>(GetManagedFieldOffset(size));
}
