#include "Modules/AssetBundle/AssetBundle.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

namespace
{
TypeRecord s_AssetBundleType = ORVIX_UNREGISTERED_TYPE_RECORD;

// Unsigned byte order; a proper prefix comes first.
int CompareKeys(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const size_t common = aLength < bLength ? aLength : bLength;
    const int bytes = common != 0 ? std::memcmp(a, b, common) : 0;
    if (bytes != 0)
        return bytes;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

int CompareKeys(const EngineString& a, const EngineString& b)
{
    return CompareKeys(a.c_str(), a.size(), b.c_str(), b.size());
}

const char* FindLast(const char* text, size_t length, char c)
{
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == c)
            return text + i - 1;
    }
    return nullptr;
}

// The text after the last '/' (the whole text without one).
const char* LastPathComponent(const EngineString& path, size_t& length)
{
    const char* text = path.c_str();
    const char* slash = FindLast(text, path.size(), '/');
    const char* start = slash != nullptr ? slash + 1 : text;
    length = static_cast<size_t>(text + path.size() - start);
    return start;
}

// The object of an ID: the map's live object, else loaded through the store.
Object* ObjectOf(InstanceID id)
{
    if (id == 0)
        return nullptr;
    if (Object* object = FindInObjectRegistry(id))
        return object;
    return LoadObjectByInstanceID(id);
}

bool IsLiveObject(InstanceID id)
{
    if (id == 0)
        return false;
    LockObjectRegistry();
    const bool live = FindInObjectRegistry(id) != nullptr;
    UnlockObjectRegistry();
    return live;
}
} // namespace

// ---------------------------------------------------------------------------
// Name tables

void AssetBundleNameTable::Assign(dynamic_array<AssetBundleEntry>& entries)
{
    m_Entries.clear();
    const size_t count = entries.size();
    dynamic_array<uint32_t> order(kMemTempAlloc);
    if (!order.resize_uninitialized(count) || !m_Entries.reserve(count))
        return;
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
    // The position breaks ties, so equal keys keep their input order.
    std::sort(order.begin(), order.end(), [&entries](uint32_t a, uint32_t b) {
        const int keys = CompareKeys(entries[a].first, entries[b].first);
        return keys != 0 ? keys < 0 : a < b;
    });
    for (size_t i = 0; i < count; ++i)
        m_Entries.push_back(entries[order[i]]);
}

bool AssetBundleNameTable::Insert(const EngineString& key, const AssetInfo& info)
{
    AssetBundleEntry entry;
    entry.first = key;
    entry.second = info;
    if (!m_Entries.push_back(entry))
        return false;
    // Moves back past every larger key only: equal keys stay in front.
    for (size_t i = m_Entries.size() - 1; i > 0 && CompareKeys(m_Entries[i - 1].first, m_Entries[i].first) > 0; --i)
        std::swap(m_Entries[i - 1], m_Entries[i]);
    return true;
}

AssetBundleEntryRange AssetBundleNameTable::EqualRange(const char* key, size_t length) const
{
    const AssetBundleEntry* begin = m_Entries.begin();
    const AssetBundleEntry* end = m_Entries.end();
    const AssetBundleEntry* low = std::lower_bound(begin, end, 0, [&](const AssetBundleEntry& entry, int) {
        return CompareKeys(entry.first.c_str(), entry.first.size(), key, length) < 0;
    });
    const AssetBundleEntry* high = std::upper_bound(low, end, 0, [&](int, const AssetBundleEntry& entry) {
        return CompareKeys(key, length, entry.first.c_str(), entry.first.size()) < 0;
    });
    return {low, high};
}

// ---------------------------------------------------------------------------
// Scene hashes

uint32_t AssetBundleSceneHashes::HashKey(const char* key, size_t length)
{
    return XXH32(key, length, kSeed);
}

void AssetBundleSceneHashes::Clear()
{
    if (m_Buckets == nullptr)
        return;
    for (uint32_t i = 0; i < m_BucketCount; ++i)
        m_Buckets[i].~Bucket();
    FreeMemory(m_Buckets, kMemHashMap);
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_Count = 0;
    m_Used = 0;
}

bool AssetBundleSceneHashes::Grow()
{
    const uint32_t buckets = m_BucketCount == 0 ? kInitialBuckets : m_BucketCount * 2;
    if (buckets == 0)
        return false;
    auto* storage = static_cast<Bucket*>(AllocateMemory(sizeof(Bucket) * static_cast<size_t>(buckets), alignof(Bucket),
                                                        kMemHashMap, kAllocateOptionNone, __FILE__, __LINE__));
    if (storage == nullptr)
        return false;
    for (uint32_t i = 0; i < buckets; ++i)
        ::new (static_cast<void*>(storage + i)) Bucket{kEmptyHash, EngineString(kMemString), EngineString(kMemString)};
    const uint32_t mask = buckets - 1;
    for (uint32_t i = 0; i < m_BucketCount; ++i)
    {
        Bucket& old = m_Buckets[i];
        if (old.hash >= kDeletedHash)
            continue;
        uint32_t index = (old.hash >> 2) & mask;
        for (uint32_t step = 1; storage[index].hash != kEmptyHash; ++step)
            index = (index + step) & mask;
        storage[index].hash = old.hash;
        storage[index].key = std::move(old.key);
        storage[index].value = std::move(old.value);
    }
    const uint32_t count = m_Count;
    Clear();
    m_Buckets = storage;
    m_BucketCount = buckets;
    m_Count = count;
    m_Used = count;
    return true;
}

bool AssetBundleSceneHashes::Insert(const EngineString& key, const EngineString& value)
{
    if (Find(key.c_str(), key.size()) != nullptr)
        return true;
    if (m_BucketCount == 0 || (static_cast<uint64_t>(m_Used) + 1) * 3 > static_cast<uint64_t>(m_BucketCount) * 2)
    {
        if (!Grow())
            return false;
    }
    const uint32_t hash = HashKey(key.c_str(), key.size()) & ~3u;
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = (hash >> 2) & mask;
    for (uint32_t step = 1; m_Buckets[index].hash != kEmptyHash; ++step)
        index = (index + step) & mask;
    Bucket& bucket = m_Buckets[index];
    if (!bucket.key.Assign(key.c_str(), key.size()) || !bucket.value.Assign(value.c_str(), value.size()))
    {
        bucket.key.clear();
        bucket.value.clear();
        return false;
    }
    bucket.hash = hash;
    ++m_Count;
    ++m_Used;
    return true;
}

const EngineString* AssetBundleSceneHashes::Find(const char* key, size_t length) const
{
    if (m_BucketCount == 0)
        return nullptr;
    const uint32_t hash = HashKey(key, length) & ~3u;
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = (hash >> 2) & mask;
    for (uint32_t step = 1;; ++step)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.hash == kEmptyHash)
            return nullptr;
        if (bucket.hash == hash && bucket.key.size() == length &&
            (length == 0 || std::memcmp(bucket.key.c_str(), key, length) == 0))
            return &bucket.value;
        index = (index + step) & mask;
    }
}

// ---------------------------------------------------------------------------
// The bundle object

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_PreloadTable(label), m_Container(kMemString),
      m_NameContainer(kMemString), m_FileNameContainer(kMemString), m_AssetLookup(label), m_AssetTypeLookup(label),
      m_ArchiveReader(nullptr), m_ArchivePath(kMemString), m_ArchivePathIsCached(false), m_HoldsMemoryFileSystem(false), m_Dependencies(kMemString),
      m_IsStreamedSceneAssetBundle(false), m_ExplicitDataLayout(false), m_PathFlags(3)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    m_SceneHashes.Clear();
    for (SharedConstString& dependency : m_Dependencies)
        dependency.Release();
    m_Dependencies.FreeStorage();
    m_AssetBundleName.Release();
}

const TypeRecord* AssetBundle::GetClassType()
{
    return &s_AssetBundleType;
}

const TypeRecord* AssetBundle::GetType() const
{
    return &s_AssetBundleType;
}

void AssetBundle::SetArchive(ArchiveReader* reader, const EngineString& archivePath, bool archivePathIsCached,
                             bool holdsMemoryFileSystem)
{
    m_ArchiveReader = reader;
    m_ArchivePath = archivePath;
    m_ArchivePathIsCached = archivePathIsCached;
    m_HoldsMemoryFileSystem = holdsMemoryFileSystem;
}

ArchiveReader* AssetBundle::TakeArchive(EngineString& archivePath, bool& archivePathIsCached,
                                        bool* holdsMemoryFileSystem)
{
    ArchiveReader* reader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    archivePath = m_ArchivePath;
    archivePathIsCached = m_ArchivePathIsCached;
    if (holdsMemoryFileSystem != nullptr)
        *holdsMemoryFileSystem = m_HoldsMemoryFileSystem;
    m_ArchivePath.clear();
    m_ArchivePathIsCached = false;
    m_HoldsMemoryFileSystem = false;
    return reader;
}

void AssetBundle::RebuildLookups()
{
    m_NameContainer.Clear();
    m_FileNameContainer.Clear();
    m_AssetLookup.Clear();
    m_AssetTypeLookup.Clear();

    const size_t count = m_Container.size();
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    dynamic_array<AssetBundleEntry> names(kMemTempAlloc);
    dynamic_array<AssetBundleEntry> fileNames(kMemTempAlloc);
    if (!ids.reserve(count))
        return;
    for (const AssetBundleEntry& entry : m_Container.GetEntries())
    {
        const InstanceID id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        size_t length = 0;
        const char* fileName = LastPathComponent(entry.first, length);
        if ((m_PathFlags & kAssetBundleNamesWithoutExtension) != 0)
        {
            const char* dot = FindLast(fileName, length, '.');
            AssetBundleEntry name;
            name.first.Assign(fileName, dot != nullptr ? static_cast<size_t>(dot - fileName) : length);
            name.second = entry.second;
            names.push_back(name);
        }
        if ((m_PathFlags & kAssetBundleFileNames) != 0)
        {
            AssetBundleEntry name;
            name.first.Assign(fileName, length);
            name.second = entry.second;
            fileNames.push_back(name);
        }
        // The first container entry of an asset is the one its lookups use.
        m_AssetLookup.Insert(id, &entry.second);
    }
    m_NameContainer.Assign(names);
    m_FileNameContainer.Assign(fileNames);

    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    if (PersistentStore* store = GetPersistentStore())
        store->GetTypesOfInstanceIDs(ids, types);
    for (size_t i = 0; i < ids.size(); ++i)
        m_AssetTypeLookup.Insert(ids[i], i < types.size() ? types[i] : nullptr);
}

AssetBundleEntryRange AssetBundle::FindAssetsByName(const EngineString& name) const
{
    EngineString query(name.c_str(), name.size(), kMemTempAlloc);
    char* text = query.GetMutableData();
    if (text == nullptr && !name.empty())
        return {};
    bool hasSlash = false;
    for (size_t i = 0; i < query.size(); ++i)
    {
        if (text[i] == '\\')
            text[i] = '/';
        if (!m_ExplicitDataLayout && text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        hasSlash = hasSlash || text[i] == '/';
    }
    const AssetBundleEntryRange full = m_Container.EqualRange(query.c_str(), query.size());
    if (!full.empty() || hasSlash)
        return full;
    const AssetBundleEntryRange byName = m_NameContainer.EqualRange(query.c_str(), query.size());
    if (!byName.empty())
        return byName;
    return m_FileNameContainer.EqualRange(query.c_str(), query.size());
}

void AssetBundle::AppendPreloadRun(int32_t index, int32_t size, dynamic_array<InstanceID>& out) const
{
    // A run that leaves the table contributes only its part inside; negative
    // starts and sizes contribute nothing.
    if (index < 0 || size <= 0)
        return;
    const uint64_t tableSize = m_PreloadTable.size();
    const uint64_t start = static_cast<uint64_t>(index);
    if (start >= tableSize)
        return;
    const uint64_t end = std::min<uint64_t>(tableSize, start + static_cast<uint64_t>(size));
    if (!out.reserve(out.size() + static_cast<size_t>(end - start)))
        return;
    for (uint64_t i = start; i < end; ++i)
        out.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
}

InstanceID AssetBundle::GetMainAssetPreload(dynamic_array<InstanceID>& out) const
{
    const InstanceID main = m_MainAsset.asset.GetInstanceID();
    if (main == 0 && m_MainAsset.preloadSize == 0)
        return 0;
    AppendPreloadRun(m_MainAsset.preloadIndex, m_MainAsset.preloadSize, out);
    return main;
}

void AssetBundle::GetAllAssetNames(dynamic_array<EngineString>& out) const
{
    if (m_IsStreamedSceneAssetBundle)
        return;
    const EngineString* previous = nullptr;
    for (const AssetBundleEntry& entry : m_Container.GetEntries())
    {
        if (previous != nullptr && *previous == entry.first)
            continue;
        out.push_back(entry.first);
        previous = &entry.first;
    }
}

void AssetBundle::GetAllScenePaths(dynamic_array<EngineString>& out) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const AssetBundleEntry& entry : m_Container.GetEntries())
        out.push_back(entry.first);
}

bool AssetBundle::GetSceneHash(const EngineString& scenePath, EngineString& out) const
{
    const EngineString* value = m_SceneHashes.Find(scenePath.c_str(), scenePath.size());
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}

bool AssetBundle::GetPreloadDataForAsset(InstanceID asset, dynamic_array<InstanceID>& out) const
{
    const AssetInfo* const* info = m_AssetLookup.Find(asset);
    if (info == nullptr)
        return false;
    AppendPreloadRun((*info)->preloadIndex, (*info)->preloadSize, out);
    return true;
}

const TypeRecord* AssetBundle::GetStoredTypeOfAsset(InstanceID asset) const
{
    const TypeRecord* const* type = m_AssetTypeLookup.Find(asset);
    return type != nullptr ? *type : nullptr;
}

Object* AssetBundle::FindLoadedAssetOfType(const EngineString& name, const TypeRecord* type) const
{
    for (const AssetBundleEntry& entry : FindAssetsByName(name))
    {
        Object* object = ObjectOf(entry.second.asset.GetInstanceID());
        if (object != nullptr && (type == nullptr || object->IsDerivedFrom(type)))
            return object;
    }
    return nullptr;
}

void AssetBundle::DumpContainer() const
{
    for (const AssetBundleEntry& entry : m_Container.GetEntries())
        LogPrintf("- %s\n", entry.first.c_str());
}

void AssetBundle::CollectCandidateAssets(AssetBundleEntryRange entries, ManagedObjectRef managedType,
                                         bool stopAtFirstMatch, dynamic_array<InstanceID>& candidates,
                                         dynamic_array<InstanceID>& loadList, dynamic_array<InstanceID>& keepList) const
{
    ScriptingClass* requested = ManagedClassFromType(managedType);
    const TypeRecord* scriptType = MonoBehaviour::GetClassType();
    for (const AssetBundleEntry& entry : entries)
    {
        const InstanceID id = entry.second.asset.GetInstanceID();
        const TypeRecord* stored = GetStoredTypeOfAsset(id);
        if (stored == nullptr)
            continue;
        ScriptingClass* storedClass = GetManagedClassOfEngineType(stored);
        if (storedClass == nullptr)
            continue;
        const bool match = IsManagedSubclassOf(storedClass, requested);
        // A script component's managed class is its script's, known only
        // once it is loaded: it stays a candidate for the check after loading.
        const bool script = scriptType->typeIndex != kNoTypeIndex && stored->IsDerivedFrom(scriptType);
        if (!match && !script)
            continue;
        candidates.push_back(id);
        AppendPreloadRun(entry.second.preloadIndex, entry.second.preloadSize, IsLiveObject(id) ? keepList : loadList);
        if (match && stopAtFirstMatch)
            break;
    }
}

// ---------------------------------------------------------------------------
// Registration

void RegisterAssetBundleClass()
{
    RegisterConcreteClass(s_AssetBundleType, "AssetBundle", "Core", kAssetBundleClassID, NamedObject::GetClassType(),
                          static_cast<int32_t>(sizeof(AssetBundle)), &ProduceObjectOfClass<AssetBundle>);
}
