#include "Runtime/Objects/Resources/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <type_traits>

#include "Runtime/Core/CityHash.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/UnusedAssets/NotScannedForUnloadAttribute.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_ResourceManagerType = ORVIX_UNREGISTERED_TYPE_RECORD;

// A reference as the resource tables store it: in a serialized file through
// the store's remapper; otherwise the instance ID itself where the file
// identifier goes, the path identifier written as 0 and ignored on reading.
struct StoredReference
{
    InstanceID id = 0;

    static const char* GetTypeString() { return "PPtr<Object>"; }

    template<class V> void Transfer(V& transfer)
    {
        if constexpr (std::is_same_v<V, TypeTreeBuildTransfer>)
        {
            transfer.BeginField("m_FileID", "int", nullptr, kPPtrFieldMetaFlags);
            transfer.SetByteSize(4);
            transfer.EndField();
            transfer.BeginField("m_PathID", "SInt64", nullptr, kPPtrFieldMetaFlags);
            transfer.SetByteSize(8);
            transfer.EndField();
        }
        else if constexpr (std::is_same_v<V, PPtrRemapTransfer>)
        {
            transfer.TransferInstanceID(id);
        }
        else
        {
            const bool inFile = transfer.HasFlag(kReadWriteFromSerializedFile);
            int32_t fileID = 0;
            int64_t pathID = 0;
            if (transfer.IsWriting())
            {
                if (inFile)
                    InstanceIDToStoredPPtr(id, transfer, fileID, pathID);
                else
                    fileID = id;
            }
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            if (transfer.IsReading())
                id = inFile ? StoredPPtrToInstanceID(fileID, pathID, transfer) : fileID;
        }
    }
};

struct StoredContainerEntry
{
    EngineString first{kMemResource};
    StoredReference second;

    static const char* GetTypeString() { return "pair"; }
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The converting reader fills whole stored arrays; their elements are made
// by copying a default one.
struct StoredDependency
{
    StoredDependency() = default;
    StoredDependency(const StoredDependency& other) { *this = other; }
    StoredDependency& operator=(const StoredDependency& other)
    {
        if (this == &other)
            return *this;
        object = other.object;
        dependencies.clear();
        if (dependencies.reserve(other.dependencies.size()))
        {
            for (const StoredReference& reference : other.dependencies)
                dependencies.push_back(reference);
        }
        return *this;
    }

    StoredReference object;
    dynamic_array<StoredReference> dependencies{kMemTempAlloc};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class V> void Transfer(V& transfer)
    {
        transfer.Transfer(object, "m_Object");
        transfer.Transfer(dependencies, "m_Dependencies");
    }
};

constexpr uint64_t kStoredReferenceSize = 12;
// A container entry holds at least a length and a reference; a dependency
// entry at least a reference and a count.
constexpr uint64_t kMinimumContainerEntrySize = 4 + kStoredReferenceSize;
constexpr uint64_t kMinimumDependencySize = kStoredReferenceSize + 4;

bool LessByObject(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

Object* FindLiveDefault(InstanceID id)
{
    return FindInObjectRegistry(id);
}

const TypeRecord* RecordedTypeDefault(InstanceID id)
{
    PersistentStore* store = GetPersistentStore();
    return store != nullptr ? store->GetTypeOfInstanceID(id) : nullptr;
}

Object* LoadDefault(InstanceID id)
{
    return LoadObjectByInstanceID(id);
}

const ResourceObjectAccess kDefaultAccess = {&FindLiveDefault, &RecordedTypeDefault, &LoadDefault};
// Set by tests and at start-up only, read on the main thread.
const ResourceObjectAccess* g_Access = &kDefaultAccess;

using VisitedSet = std::set<InstanceID, std::less<InstanceID>, GameManagerAllocator<InstanceID, kMemResource>>;

struct WalkFrame
{
    const ResourceManager_Dependency* entry;
    size_t next;
};
} // namespace

ResourceManager_Dependency::ResourceManager_Dependency(const ResourceManager_Dependency& other)
    : m_Dependencies(other.m_Dependencies.GetMemoryLabel())
{
    *this = other;
}

ResourceManager_Dependency::ResourceManager_Dependency(ResourceManager_Dependency&& other) noexcept
    : m_Object(other.m_Object), m_Dependencies(std::move(other.m_Dependencies))
{
}

ResourceManager_Dependency& ResourceManager_Dependency::operator=(const ResourceManager_Dependency& other)
{
    if (this == &other)
        return *this;
    m_Object = other.m_Object;
    m_Dependencies.clear();
    if (m_Dependencies.reserve(other.m_Dependencies.size()))
    {
        for (const PPtr<Object>& dependency : other.m_Dependencies)
            m_Dependencies.push_back(dependency);
    }
    return *this;
}

ResourceManager_Dependency& ResourceManager_Dependency::operator=(ResourceManager_Dependency&& other) noexcept
{
    if (this == &other)
        return *this;
    m_Object = other.m_Object;
    // The array has no move assignment: take the other's storage in place.
    m_Dependencies.~dynamic_array();
    ::new (static_cast<void*>(&m_Dependencies)) dynamic_array<PPtr<Object>>(std::move(other.m_Dependencies));
    return *this;
}

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DependentAssets(kMemResource)
{
}

ResourceManager::~ResourceManager() = default;

const TypeRecord* ResourceManager::GetClassType()
{
    return &s_ResourceManagerType;
}

const TypeRecord* ResourceManager::GetType() const
{
    return &s_ResourceManagerType;
}

ResourceManager::Range ResourceManager::GetPathRange(const EngineString& path) const
{
    // Short paths are lower-cased on the stack: a lookup allocates nothing.
    constexpr size_t kStackKey = 256;
    char stackKey[kStackKey];
    EngineString heapKey(kMemTempAlloc);
    char* key = stackKey;
    const size_t length = path.size();
    if (length > kStackKey)
    {
        if (!heapKey.resize(length) || (key = heapKey.GetMutableData()) == nullptr)
            return Range(m_Container.end(), m_Container.end());
    }
    const char* source = path.c_str();
    for (size_t i = 0; i < length; ++i)
    {
        const char c = source[i];
        key[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const Container::const_iterator first = FindFirstOfKey(key, length);
    Container::const_iterator last = first;
    const ResourcePathKey probe{key, length};
    const ResourcePathLess less;
    while (last != m_Container.end() && !less(probe, last->first))
        ++last;
    return Range(first, last);
}

namespace
{
uint64_t PathHash(const char* key, size_t size)
{
    // 0 marks an empty slot.
    return CityHash64(key, size) | 1;
}

bool SameKey(const EngineString& stored, const char* key, size_t size)
{
    return stored.size() == size && (size == 0 || std::memcmp(stored.c_str(), key, size) == 0);
}
} // namespace

void ResourceManager::RebuildPathIndex() const
{
    m_PathIndexStale = false;
    size_t distinct = 0;
    for (auto it = m_Container.begin(); it != m_Container.end(); ++it)
    {
        if (it == m_Container.begin() || !SameKey(std::prev(it)->first, it->first.c_str(), it->first.size()))
            ++distinct;
    }
    size_t capacity = 8;
    while (capacity < distinct * 2)
        capacity *= 2;
    m_PathIndex.clear();
    if (!m_PathIndex.resize_uninitialized(capacity, true))
    {
        // Without an index every lookup searches the tree.
        m_PathIndex.clear();
        return;
    }
    for (PathIndexSlot& slot : m_PathIndex)
        slot = PathIndexSlot{0, m_Container.end()};
    const size_t mask = capacity - 1;
    for (auto it = m_Container.begin(); it != m_Container.end(); ++it)
    {
        if (it != m_Container.begin() && SameKey(std::prev(it)->first, it->first.c_str(), it->first.size()))
            continue;
        const uint64_t hash = PathHash(it->first.c_str(), it->first.size());
        size_t i = static_cast<size_t>(hash) & mask;
        while (m_PathIndex[i].hash != 0)
            i = (i + 1) & mask;
        m_PathIndex[i] = PathIndexSlot{hash, it};
    }
}

ResourceManager::Container::const_iterator ResourceManager::FindFirstOfKey(const char* key, size_t size) const
{
    if (m_PathIndexStale)
        RebuildPathIndex();
    if (m_PathIndex.empty())
    {
        const Container::const_iterator found = m_Container.lower_bound(ResourcePathKey{key, size});
        return found != m_Container.end() && SameKey(found->first, key, size) ? found : m_Container.end();
    }
    const uint64_t hash = PathHash(key, size);
    const size_t mask = m_PathIndex.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask; m_PathIndex[i].hash != 0; i = (i + 1) & mask)
    {
        const PathIndexSlot& slot = m_PathIndex[i];
        if (slot.hash == hash && SameKey(slot.first->first, key, size))
            return slot.first;
    }
    return m_Container.end();
}

const ResourceManager_Dependency* ResourceManager::FindDependencies(InstanceID id) const
{
    const ResourceManager_Dependency* first = m_DependentAssets.begin();
    const ResourceManager_Dependency* last = m_DependentAssets.end();
    const ResourceManager_Dependency* found =
        std::lower_bound(first, last, id, [](const ResourceManager_Dependency& entry, InstanceID value) {
            return entry.m_Object.GetInstanceID() < value;
        });
    return found != last && found->m_Object.GetInstanceID() == id ? found : nullptr;
}

namespace
{
enum class WalkMode
{
    kScriptsOnly,
    kFull
};

// Depth first over the dependency lists with an explicit stack, so that a
// long chain cannot exhaust the thread's stack; a visited ID is not entered
// again, so a cycle ends the walk.
void WalkDependencies(const ResourceManager& manager, InstanceID start, WalkMode mode, const TypeRecord* scriptType)
{
    const ResourceObjectAccess& access = GetResourceObjectAccess();
    VisitedSet visited;
    dynamic_array<WalkFrame> stack(kMemTempAlloc);

    auto enter = [&](InstanceID id) {
        if (visited.count(id) != 0)
            return;
        const ResourceManager_Dependency* entry = manager.FindDependencies(id);
        if (entry == nullptr)
            return;
        visited.insert(id);
        stack.push_back(WalkFrame{entry, 0});
    };

    enter(start);
    while (!stack.empty())
    {
        WalkFrame& frame = stack[stack.size() - 1];
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const InstanceID dependency = frame.entry->m_Dependencies[frame.next++].GetInstanceID();
        Object* live = access.findLive(dependency);
        if (mode == WalkMode::kScriptsOnly)
        {
            const TypeRecord* type = live != nullptr ? live->GetType() : access.recordedType(dependency);
            if (live == nullptr && scriptType != nullptr && type == scriptType)
                access.load(dependency);
        }
        else if (live == nullptr && dependency != 0)
        {
            access.load(dependency);
        }
        enter(dependency);
    }
}
} // namespace

void ResourceManager::PreloadDependencies(InstanceID id) const
{
    const TypeRecord* scriptType = FindTypeByName("MonoScript", 0);
    WalkDependencies(*this, id, WalkMode::kScriptsOnly, scriptType);
    WalkDependencies(*this, id, WalkMode::kFull, scriptType);
}

void ResourceManager::CollectDependencies(InstanceID id, dynamic_array<InstanceID>& out) const
{
    // What out holds already counts as collected.
    VisitedSet seen(out.begin(), out.end());
    dynamic_array<WalkFrame> stack(kMemTempAlloc);
    auto enter = [&](InstanceID x) {
        if (!seen.insert(x).second)
            return;
        out.push_back(x);
        if (const ResourceManager_Dependency* entry = FindDependencies(x))
            stack.push_back(WalkFrame{entry, 0});
    };

    enter(id);
    while (!stack.empty())
    {
        WalkFrame& frame = stack[stack.size() - 1];
        if (frame.next >= frame.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        enter(frame.entry->m_Dependencies[frame.next++].GetInstanceID());
    }
}

void ResourceManager::ClearDependentAssets()
{
    m_DependentAssets.clear();
}

void ResourceManager::AddEntry(const EngineString& path, InstanceID id)
{
    ContainerChanged();
    m_Container.insert(Container::value_type(EngineString(path.c_str(), path.size(), kMemResource), PPtr<Object>(id)));
}

void ResourceManager::AddDependencies(InstanceID id, const InstanceID* dependencies, size_t count)
{
    ResourceManager_Dependency entry(kMemResource);
    entry.m_Object.SetInstanceID(id);
    if (!entry.m_Dependencies.reserve(count))
        return;
    for (size_t i = 0; i < count; ++i)
        entry.m_Dependencies.push_back(PPtr<Object>(dependencies[i]));
    m_DependentAssets.push_back(entry);
}

void ResourceManager::SortDependentAssets()
{
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), &LessByObject);
}

struct ResourceManagerTransfers
{
    using Container = ResourceManager::Container;

    // The stream writer and the type-tree builder share one walk.
    template<class V> static void Write(ResourceManager& manager, V& transfer)
    {
        manager.Object::Transfer(transfer);
        WriteContainer(manager, transfer);
        dynamic_array<StoredDependency> dependencies(kMemTempAlloc);
        if constexpr (std::is_same_v<V, BinaryWriteTransfer>)
        {
            if (dependencies.reserve(manager.m_DependentAssets.size()))
            {
                for (const ResourceManager_Dependency& entry : manager.m_DependentAssets)
                {
                    StoredDependency stored;
                    stored.object.id = entry.m_Object.GetInstanceID();
                    if (stored.dependencies.reserve(entry.m_Dependencies.size()))
                    {
                        for (const PPtr<Object>& dependency : entry.m_Dependencies)
                            stored.dependencies.push_back(StoredReference{dependency.GetInstanceID()});
                    }
                    dependencies.push_back(stored);
                }
            }
        }
        transfer.Transfer(dependencies, "m_DependentAssets");
    }

    static void WriteContainer(ResourceManager& manager, BinaryWriteTransfer& transfer)
    {
        int32_t count = static_cast<int32_t>(manager.m_Container.size());
        transfer.Transfer(count, "size");
        for (const Container::value_type& entry : manager.m_Container)
        {
            EngineString key = EngineString::Reference("", kMemTempAlloc);
            key = entry.first;
            StoredReference reference{entry.second.GetInstanceID()};
            transfer.Transfer(key, "first");
            transfer.Transfer(reference, "second");
        }
        transfer.Align();
    }

    // A "map" node: laid out as an array, but not aligned after it.
    static void WriteContainer(ResourceManager& manager, TypeTreeBuildTransfer& transfer)
    {
        transfer.BeginField("m_Container", "map", &manager.m_Container, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        StoredContainerEntry element;
        transfer.BeginField("data", StoredContainerEntry::GetTypeString(), nullptr, 0);
        transfer.TransferString(nullptr, "first", 0);
        transfer.BeginField("second", StoredReference::GetTypeString(), nullptr, 0);
        element.second.Transfer(transfer);
        transfer.EndField();
        transfer.EndField();
        transfer.EndArray();
        transfer.EndField();
    }

    static void Insert(ResourceManager& manager, const EngineString& key, InstanceID id)
    {
        // Equal keys go after those stored before them.
        manager.ContainerChanged();
        manager.m_Container.insert(
            Container::value_type(EngineString(key.c_str(), key.size(), kMemResource), PPtr<Object>(id)));
    }

    static void Read(ResourceManager& manager, BinaryReadTransfer& transfer)
    {
        manager.Object::Transfer(transfer);
        CachedStreamReader& reader = transfer.GetCachedReader();
        const int32_t count = transfer.ReadCount(kMinimumContainerEntrySize);
        manager.m_Container.clear();
        manager.ContainerChanged();
        for (int32_t i = 0; i < count && !reader.IsOutOfBounds(); ++i)
        {
            StoredContainerEntry entry;
            transfer.Transfer(entry, "data");
            if (reader.IsOutOfBounds())
                break;
            Insert(manager, entry.first, entry.second.id);
        }

        ResourceManager::DependentAssets& assets = manager.m_DependentAssets;
        const int32_t dependencyCount = transfer.ReadCount(kMinimumDependencySize);
        assets.clear();
        if (assets.reserve(static_cast<size_t>(dependencyCount)))
        {
            for (int32_t i = 0; i < dependencyCount && !reader.IsOutOfBounds(); ++i)
            {
                ResourceManager_Dependency entry(kMemResource);
                StoredReference object;
                transfer.Transfer(object, "m_Object");
                entry.m_Object.SetInstanceID(object.id);
                const int32_t size = transfer.ReadCount(kStoredReferenceSize);
                if (entry.m_Dependencies.reserve(static_cast<size_t>(size)))
                {
                    for (int32_t j = 0; j < size && !reader.IsOutOfBounds(); ++j)
                    {
                        StoredReference dependency;
                        transfer.Transfer(dependency, "data");
                        entry.m_Dependencies.push_back(PPtr<Object>(dependency.id));
                    }
                }
                transfer.Align();
                if (reader.IsOutOfBounds())
                    break;
                assets.push_back(std::move(entry));
            }
        }
        transfer.Align();
        manager.SortDependentAssets();
    }

    static void Read(ResourceManager& manager, SafeReadTransfer& transfer)
    {
        manager.Object::Transfer(transfer);
        {
            dynamic_array<StoredContainerEntry> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Container");
            if (transfer.DidReadLastProperty())
            {
                manager.m_Container.clear();
                manager.ContainerChanged();
                for (const StoredContainerEntry& entry : stored)
                    Insert(manager, entry.first, entry.second.id);
            }
        }
        {
            dynamic_array<StoredDependency> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_DependentAssets");
            if (transfer.DidReadLastProperty())
            {
                ResourceManager::DependentAssets& assets = manager.m_DependentAssets;
                assets.clear();
                if (assets.reserve(stored.size()))
                {
                    for (const StoredDependency& source : stored)
                    {
                        ResourceManager_Dependency entry(kMemResource);
                        entry.m_Object.SetInstanceID(source.object.id);
                        if (entry.m_Dependencies.reserve(source.dependencies.size()))
                        {
                            for (const StoredReference& dependency : source.dependencies)
                                entry.m_Dependencies.push_back(PPtr<Object>(dependency.id));
                        }
                        assets.push_back(std::move(entry));
                    }
                }
            }
        }
        manager.SortDependentAssets();
    }

    static void Remap(ResourceManager& manager, PPtrRemapTransfer& transfer)
    {
        manager.Object::Transfer(transfer);
        for (Container::value_type& entry : manager.m_Container)
            transfer.Transfer(entry.second, "second");
        for (ResourceManager_Dependency& entry : manager.m_DependentAssets)
        {
            transfer.Transfer(entry.m_Object, "m_Object");
            transfer.Transfer(entry.m_Dependencies, "m_Dependencies");
        }
    }
};

void ResourceManager::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    ResourceManagerTransfers::Write(*this, transfer);
}

void ResourceManager::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    ResourceManagerTransfers::Write(*this, transfer);
}

void ResourceManager::VirtualTransfer(BinaryReadTransfer& transfer)
{
    ResourceManagerTransfers::Read(*this, transfer);
}

void ResourceManager::VirtualTransfer(SafeReadTransfer& transfer)
{
    ResourceManagerTransfers::Read(*this, transfer);
}

void ResourceManager::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    ResourceManagerTransfers::Remap(*this, transfer);
}

void RegisterResourceManagerClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = GlobalGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<ResourceManager>;
    descriptor.init.className = "ResourceManager";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 147;
    descriptor.init.size = sizeof(ResourceManager);
    descriptor.init.attributes = &NotScannedForUnloadAttribute::kEntry;
    descriptor.init.attributeCount = 1;
    descriptor.type = &s_ResourceManagerType;
    RegisterType(descriptor);
}

ResourceManager* GetResourceManager()
{
    Object* manager = GetGameManagerByIndex(kResourceManager);
    if (manager == nullptr || !manager->IsDerivedFrom(&s_ResourceManagerType))
        return nullptr;
    return static_cast<ResourceManager*>(manager);
}

void SetResourceObjectAccess(const ResourceObjectAccess* access)
{
    g_Access = access != nullptr ? access : &kDefaultAccess;
}

const ResourceObjectAccess& GetResourceObjectAccess()
{
    return *g_Access;
}
