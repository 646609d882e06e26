#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"

#include <algorithm>
#include <new>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ObjectRegistry.h"

InstanceIDRemapper::InstanceIDRemapper() : m_ByKey(kMemSerialization), m_ByInstanceID(kMemSerialization) {}

InstanceIDRemapper::~InstanceIDRemapper()
{
    for (LocalMap* map : m_ByKey)
    {
        if (map != nullptr)
            DeleteLabelled(map, kMemSerialization);
    }
}

InstanceIDRemapper::LocalMap* InstanceIDRemapper::FileMap(int32_t fileIndex, bool create)
{
    if (fileIndex < 0)
        return nullptr;
    const size_t index = static_cast<size_t>(fileIndex);
    if (index >= m_ByKey.size())
    {
        if (!create)
            return nullptr;
        while (m_ByKey.size() <= index)
        {
            if (!m_ByKey.push_back(nullptr))
                return nullptr;
        }
    }
    if (m_ByKey[index] == nullptr && create)
        m_ByKey[index] = new (kMemSerialization, 8, __FILE__, __LINE__) LocalMap(kMemSerialization);
    return m_ByKey[index];
}

const InstanceIDRemapper::LocalMap* InstanceIDRemapper::FileMap(int32_t fileIndex) const
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_ByKey.size())
        return nullptr;
    return m_ByKey[static_cast<size_t>(fileIndex)];
}

bool InstanceIDRemapper::InstanceIDToFileObjectKey(int32_t id, FileObjectKey& out) const
{
    if (IsInReservedBlock(id))
    {
        out.serializedFileIndex = m_BlockFile;
        out.localIdentifier = (static_cast<int64_t>(id) - m_BlockStart) / 2;
        return true;
    }
    if (const FileObjectKey* key = m_ByInstanceID.Find(id))
    {
        out = *key;
        return true;
    }
    out = FileObjectKey{};
    return false;
}

int32_t InstanceIDRemapper::FindInstanceID(const FileObjectKey& key) const
{
    const LocalMap* map = FileMap(key.serializedFileIndex);
    const int32_t* id = map != nullptr ? map->Find(key.localIdentifier) : nullptr;
    return id != nullptr ? *id : 0;
}

int32_t InstanceIDRemapper::FileObjectKeyToInstanceID(const FileObjectKey& key)
{
    if (key.serializedFileIndex == -1)
        return 0;
    if (m_BlockFile != -1 && key.serializedFileIndex == m_BlockFile)
    {
        // 64-bit: a large local identifier must not wrap into the block.
        const int64_t id = static_cast<int64_t>(m_BlockStart) + 2 * static_cast<int64_t>(key.localIdentifier);
        if (key.localIdentifier >= 0 && id <= m_BlockEnd)
            return static_cast<int32_t>(id);
    }
    LocalMap* map = FileMap(key.serializedFileIndex, true);
    if (map == nullptr)
        return 0;
    if (const int32_t* known = map->Find(key.localIdentifier))
        return *known;
    if (static_cast<int64_t>(m_HighestID) + 2 > kHighestInstanceID)
    {
        LogMessage("No instance IDs are left for objects of serialized files.", 0, "", __LINE__, kLogModeError, 0, 0,
                   0);
        return 0;
    }
    const int32_t id = m_HighestID + 2;
    if (map->Insert(key.localIdentifier, id) == nullptr || m_ByInstanceID.Insert(id, key) == nullptr)
    {
        map->Erase(key.localIdentifier);
        return 0;
    }
    m_HighestID = id;
    return id;
}

bool InstanceIDRemapper::ReserveBlock(int64_t maxLocalID, int32_t fileIndex, int32_t& start, int32_t& end)
{
    const int64_t first = static_cast<int64_t>(m_HighestID) + 2;
    if (maxLocalID < 0 || maxLocalID > kHighestInstanceID / 2 || first + 2 * maxLocalID > kHighestInstanceID)
    {
        start = end = 0;
        return false;
    }
    m_BlockStart = static_cast<int32_t>(first);
    m_HighestID = static_cast<int32_t>(first + 2 * maxLocalID);
    m_BlockEnd = m_HighestID;
    m_BlockFile = fileIndex;
    start = m_BlockStart;
    end = m_BlockEnd;
    return true;
}

void InstanceIDRemapper::EndBlock()
{
    m_BlockStart = 0;
    m_BlockEnd = 0;
    m_BlockFile = -1;
}

bool InstanceIDRemapper::IsInReservedBlock(int32_t id) const
{
    return m_BlockFile != -1 && m_BlockStart <= id && id <= m_BlockEnd;
}

void InstanceIDRemapper::EraseKey(const FileObjectKey& key)
{
    if (LocalMap* map = FileMap(key.serializedFileIndex, false))
        map->Erase(key.localIdentifier);
}

void InstanceIDRemapper::RemoveInstanceID(int32_t id)
{
    const FileObjectKey* key = m_ByInstanceID.Find(id);
    if (key == nullptr)
        return;
    EraseKey(*key);
    m_ByInstanceID.Erase(id);
}

void InstanceIDRemapper::RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs)
{
    LocalMap* map = FileMap(fileIndex, false);
    if (map == nullptr || map->IsEmpty())
        return;
    struct Pair
    {
        int64_t local = 0;
        int32_t id = 0;
    };
    dynamic_array<Pair> pairs(kMemTempAlloc);
    pairs.reserve(map->GetCount());
    map->ForEach([&](int64_t local, int32_t id) { pairs.push_back(Pair{local, id}); });
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.local < b.local; });
    for (const Pair& pair : pairs)
    {
        m_ByInstanceID.Erase(pair.id);
        removedIDs.push_back(pair.id);
    }
    map->Clear();
}

void InstanceIDRemapper::CollectLiveInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& out) const
{
    const LocalMap* map = FileMap(fileIndex);
    if (map == nullptr)
        return;
    LockObjectRegistry();
    const ObjectRegistry* registry = GetObjectRegistry();
    map->ForEach([&](int64_t, int32_t id) {
        if (registry != nullptr && registry->Find(id) != nullptr)
            out.insert(id);
    });
    UnlockObjectRegistry();
}

int32_t InstanceIDRemapper::BindInstanceID(int32_t id, const FileObjectKey& key)
{
    RemoveInstanceID(id);
    if (LocalMap* map = FileMap(key.serializedFileIndex, false))
    {
        if (const int32_t* previous = map->Find(key.localIdentifier))
        {
            m_ByInstanceID.Erase(*previous);
            map->Erase(key.localIdentifier);
        }
    }
    LocalMap* map = FileMap(key.serializedFileIndex, true);
    if (map == nullptr || map->Insert(key.localIdentifier, id) == nullptr)
        return id;
    if (m_ByInstanceID.Insert(id, key) == nullptr)
        map->Erase(key.localIdentifier);
    return id;
}
