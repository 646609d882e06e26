#pragma once
// The global manager that lets scripts find assets by path: the container
// (lower-case path names to the objects stored under them, equal names in
// stored order) and, for each object that needs others, the list of what it
// needs. Both tables are written by the build and only read at run time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Objects/ObjectLookup.h"

// A path as bytes, for lookups that must not build a string.
struct ResourcePathKey
{
    const char* data;
    size_t size;
};

// Keys compare as unsigned bytes; a proper prefix orders first.
struct ResourcePathLess
{
    using is_transparent = void;

    static bool Less(const char* a, size_t aSize, const char* b, size_t bSize)
    {
        const size_t common = aSize < bSize ? aSize : bSize;
        const int order = common != 0 ? std::memcmp(a, b, common) : 0;
        return order != 0 ? order < 0 : aSize < bSize;
    }
    bool operator()(const EngineString& a, const EngineString& b) const
    {
        return Less(a.c_str(), a.size(), b.c_str(), b.size());
    }
    bool operator()(const ResourcePathKey& a, const EngineString& b) const
    {
        return Less(a.data, a.size, b.c_str(), b.size());
    }
    bool operator()(const EngineString& a, const ResourcePathKey& b) const
    {
        return Less(a.c_str(), a.size(), b.data, b.size);
    }
};

struct ResourceManager_Dependency
{
    explicit ResourceManager_Dependency(MemoryLabel label = kMemResource) : m_Dependencies(label) {}
    ResourceManager_Dependency(const ResourceManager_Dependency& other);
    ResourceManager_Dependency(ResourceManager_Dependency&& other) noexcept;
    ResourceManager_Dependency& operator=(const ResourceManager_Dependency& other);
    ResourceManager_Dependency& operator=(ResourceManager_Dependency&& other) noexcept;

    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies;
};

class ResourceManager : public GlobalGameManager
{
public:
    using Container = std::multimap<EngineString, PPtr<Object>, ResourcePathLess,
                                    GameManagerAllocator<std::pair<const EngineString, PPtr<Object>>, kMemResource>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;
    using DependentAssets = dynamic_array<ResourceManager_Dependency>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    ~ResourceManager() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    bool IsExemptFromUnload() const override { return true; }

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // The entries stored under the path with A-Z lower-cased; nothing else
    // of the path is changed (callers turn backslashes into slashes). No
    // entry gives the empty range at the container's end.
    Range GetPathRange(const EngineString& path) const;
    Range GetAllEntries() const { return Range(m_Container.begin(), m_Container.end()); }

    // Loads every script the object needs, directly or through others, then
    // everything else it needs.
    void PreloadDependencies(InstanceID id) const;
    // Appends id and all it needs, pre-order, skipping IDs out holds already.
    void CollectDependencies(InstanceID id, dynamic_array<InstanceID>& out) const;
    void ClearDependentAssets();

    // The first entry for the object, or null (the table is sorted).
    const ResourceManager_Dependency* FindDependencies(InstanceID id) const;

    const Container& GetContainer() const { return m_Container; }
    const DependentAssets& GetDependentAssets() const { return m_DependentAssets; }
    // For tests and tools that build tables in memory: the same state a read leaves.
    void AddEntry(const EngineString& path, InstanceID id);
    void AddDependencies(InstanceID id, const InstanceID* dependencies, size_t count);
    void SortDependentAssets();

    bool NeedsRebuild() const { return m_NeedsRebuild; }
    void SetNeedsRebuild(bool value) { m_NeedsRebuild = value; }

private:
    friend struct ResourceManagerTransfers;

    // Exact lookups go through a hash index of the distinct keys, made again
    // on the first lookup after the container changed; the tables are read
    // far more often than they change.
    struct PathIndexSlot
    {
        uint64_t hash;
        Container::const_iterator first;
    };
    void ContainerChanged() { m_PathIndexStale = true; }
    void RebuildPathIndex() const;
    Container::const_iterator FindFirstOfKey(const char* key, size_t size) const;

    DependentAssets m_DependentAssets;
    Container m_Container;
    bool m_NeedsRebuild = true;
    mutable dynamic_array<PathIndexSlot> m_PathIndex{kMemResource};
    mutable bool m_PathIndexStale = true;
};

void RegisterResourceManagerClass();
// The manager of manager-context slot 12, or null when it is not loaded.
ResourceManager* GetResourceManager();

// What the dependency walks ask about objects: the live object of an ID, the
// class the store records for an ID without loading it, and the load. The
// defaults are the instance-ID map and the persistent store; null restores them.
struct ResourceObjectAccess
{
    Object* (*findLive)(InstanceID id);
    const TypeRecord* (*recordedType)(InstanceID id);
    Object* (*load)(InstanceID id);
};
void SetResourceObjectAccess(const ResourceObjectAccess* access);
const ResourceObjectAccess& GetResourceObjectAccess();
