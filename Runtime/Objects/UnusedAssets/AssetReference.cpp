#include "Runtime/Objects/UnusedAssets/AssetReference.h"

#include <new>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/IntHashMap.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"

namespace
{
AssetReferenceStorage g_Storage = {nullptr, kMemAssetReference, 16, "AssetReferenceStorage"};

RegisterRuntimeInitializeAndCleanup s_StorageRegistration(&InitializeAssetReferenceStorage,
                                                          &CleanupAssetReferenceStorage, 0, &g_Storage);

void AddReference(InstanceID id)
{
    AssetReferenceTable* table = g_Storage.table;
    if (id == 0 || table == nullptr)
        return;
    AssetReferenceTable::Node* node = table->Find(id);
    if (node == table->End())
        node = table->Insert(id, 0).node;
    // Without room for the entry the ID is simply not counted.
    if (node != nullptr)
        ++node->value();
}

void ReleaseReference(InstanceID id)
{
    AssetReferenceTable* table = g_Storage.table;
    if (id == 0 || table == nullptr)
        return;
    AssetReferenceTable::Node* node = table->Find(id);
    if (node == table->End())
        return;
    if (--node->value() <= 0)
        table->Erase(id);
}

using UnloadRootCallback = void (*)(const void* userData, MarkingState& marker);
} // namespace

AssetReference::AssetReference(InstanceID id) : m_InstanceID(id)
{
    AddReference(id);
}

AssetReference::AssetReference(const AssetReference& other) : m_InstanceID(other.m_InstanceID)
{
    AddReference(m_InstanceID);
}

AssetReference& AssetReference::operator=(const AssetReference& other)
{
    if (this == &other || m_InstanceID == other.m_InstanceID)
        return *this;
    ReleaseReference(m_InstanceID);
    m_InstanceID = other.m_InstanceID;
    AddReference(m_InstanceID);
    return *this;
}

AssetReference::~AssetReference()
{
    ReleaseReference(m_InstanceID);
}

AssetReferenceStorage& GetAssetReferenceStorage()
{
    return g_Storage;
}

void InitializeAssetReferenceStorage(void* storage)
{
    AssetReferenceStorage& slot = *static_cast<AssetReferenceStorage*>(storage);
    if (slot.table != nullptr)
        return;
    const MemoryLabel label = static_cast<MemoryLabel>(slot.label);
    void* memory =
        AllocateMemory(sizeof(AssetReferenceTable), static_cast<size_t>(slot.alignment), label, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    slot.table = ::new (memory) AssetReferenceTable(label);
    // A full list logs the engine's refusal; the counts then root nothing.
    GetEngineCallbacks().collectUnusedAssetRoots.Register(
        static_cast<UnloadRootCallback>(&MarkAssetReferencesReachable), slot.table);
}

void CleanupAssetReferenceStorage(void* storage)
{
    AssetReferenceStorage& slot = *static_cast<AssetReferenceStorage*>(storage);
    if (slot.table == nullptr)
        return;
    GetEngineCallbacks().collectUnusedAssetRoots.Unregister(
        static_cast<UnloadRootCallback>(&MarkAssetReferencesReachable), slot.table);
    // The table frees its entry storage (unless it never grew) with its label.
    slot.table->~AssetReferenceTable();
    FreeMemory(slot.table, static_cast<MemoryLabel>(slot.label));
    slot.table = nullptr;
}

void MarkAssetReferencesReachable(const void* table, MarkingState& marker)
{
    // The nodes lie contiguously before End(); a table that never grew has
    // no nodes to walk.
    auto& counts = *static_cast<AssetReferenceTable*>(const_cast<void*>(table));
    if (counts.empty())
        return;
    AssetReferenceTable::Node* end = counts.End();
    for (AssetReferenceTable::Node* node = end - counts.GetBucketCount(); node != end; ++node)
    {
        if (node->hash != AssetReferenceTable::kEmptyHash && node->hash != AssetReferenceTable::kDeletedHash)
            MarkInstanceIDReachable(node->key(), marker);
    }
}
