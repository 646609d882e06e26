#pragma once
// Ties the positive instance IDs of file objects to their FileObjectKey and
// back. IDs come out even and ascending from 2; a reserved block maps one
// file's local identifiers to IDs arithmetically, without map entries.
// Callers hold the store lock.
#include <cstdint>
#include <set>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/PersistentStore/FileObjectKey.h"
#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"

class InstanceIDRemapper
{
public:
    // Above this no ID is allotted or reserved: IDs are positive Int32.
    static constexpr int64_t kHighestInstanceID = 2147483647;

    InstanceIDRemapper();
    ~InstanceIDRemapper();
    InstanceIDRemapper(const InstanceIDRemapper&) = delete;
    InstanceIDRemapper& operator=(const InstanceIDRemapper&) = delete;

    bool InstanceIDToFileObjectKey(int32_t id, FileObjectKey& out) const;
    // The mapped ID of a key, without allotting; 0 when the maps lack it.
    int32_t FindInstanceID(const FileObjectKey& key) const;
    // 0 for file index -1, and when the ID space is used up.
    int32_t FileObjectKeyToInstanceID(const FileObjectKey& key);

    // False, with nothing reserved, when the block would pass the highest
    // ID; the maps then serve that file's objects.
    bool ReserveBlock(int64_t maxLocalID, int32_t fileIndex, int32_t& start, int32_t& end);
    void EndBlock();
    bool IsInReservedBlock(int32_t id) const;

    void RemoveInstanceID(int32_t id);
    // The file's IDs in ascending local-identifier order; the block stays.
    void RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs);
    // The file's mapped IDs that the object registry holds live.
    void CollectLiveInstanceIDsOfFile(int32_t fileIndex, std::set<int32_t>& out) const;
    int32_t BindInstanceID(int32_t id, const FileObjectKey& key);

    void SetHighestID(int32_t id) { m_HighestID = id; }
    int32_t GetHighestID() const { return m_HighestID; }
    int32_t GetBlockStart() const { return m_BlockStart; }
    int32_t GetBlockEnd() const { return m_BlockEnd; }
    int32_t GetBlockFile() const { return m_BlockFile; }
    size_t GetMappedCount() const { return m_ByInstanceID.GetCount(); }

private:
    using LocalMap = StoreHashMap<int64_t, int32_t, StoreInt64KeyTraits>;

    LocalMap* FileMap(int32_t fileIndex, bool create);
    const LocalMap* FileMap(int32_t fileIndex) const;
    void EraseKey(const FileObjectKey& key);

    // Indexed by file index: local identifier -> ID. Together with the map
    // below it holds the same pairs from both sides.
    dynamic_array<LocalMap*> m_ByKey;
    StoreHashMap<int32_t, FileObjectKey, StoreIntKeyTraits> m_ByInstanceID;
    int32_t m_HighestID = 0;
    int32_t m_BlockStart = 0;
    int32_t m_BlockEnd = 0;
    int32_t m_BlockFile = -1;
};
