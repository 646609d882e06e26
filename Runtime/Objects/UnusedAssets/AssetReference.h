#pragma once
// A counted reference to an engine object by InstanceID. Code that must keep
// an asset alive while no serialized reference reaches it holds one: every
// counted ID is a root of the unused-asset collection. Main thread only.
#include <cstdint>

#include "Runtime/Objects/ObjectTypes.h"

template<typename Key, typename Value> class IntHashMap;
struct MarkingState;

class AssetReference
{
public:
    AssetReference() : m_InstanceID(0) {}
    explicit AssetReference(InstanceID id);
    AssetReference(const AssetReference& other);
    AssetReference& operator=(const AssetReference& other);
    ~AssetReference();

    InstanceID GetInstanceID() const { return m_InstanceID; }

private:
    InstanceID m_InstanceID;
};

using AssetReferenceTable = IntHashMap<InstanceID, int32_t>;

// The process-wide slot of the count table.
struct AssetReferenceStorage
{
    AssetReferenceTable* table;
    int32_t label;
    int32_t alignment;
    const char* name;
};

AssetReferenceStorage& GetAssetReferenceStorage();
// The runtime initialise-and-cleanup entry (order 0) calls these with the slot.
void InitializeAssetReferenceStorage(void* storage);
void CleanupAssetReferenceStorage(void* storage);

// The collection's root callback: marks every counted ID.
void MarkAssetReferencesReachable(const void* table, MarkingState& marker);
