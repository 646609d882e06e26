#pragma once
// The one registry of the serialized files that the player reads: it names
// files by index, ties the positive instance IDs of their objects to
// (file index, local identifier), converts stored references, opens files
// on demand and loads their objects on the main thread or on the loading
// thread, handing the latter over through the pending-object table.
//
// Locks, outermost first: the store lock, the pending lock, the object
// registry lock; the stream lock is innermost. All are recursive.
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Serialization/PersistentStore/FileObjectKey.h"
#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"
#include "Runtime/Threading/Mutex.h"

class InstanceIDRemapper;
class Object;
class ObjectAwakeQueue;
class SerializedObjectFile;
class SortedPairArray;
struct ExternalFileReference;
struct LoadProgress;
struct ScriptTypeReference;
struct ScriptingWrapper;
struct TypeRecord;

struct FileSlot
{
    SerializedObjectFile* file = nullptr;
    // Local identifiers of destroyed objects; never loaded again. Null until needed.
    dynamic_array<int64_t>* destroyedLocalIDs = nullptr;
    int32_t openResult = 0;
};

struct PendingEntry
{
    Object* object = nullptr;
    bool readComplete = false;
    bool claimed = false;
};

using ProduceCallback = ScriptingWrapper* (*)(void* userData, int32_t instanceID, const TypeRecord* type,
                                              Object* object);

class PersistentStore
{
public:
    static constexpr uint64_t kFileCacheBlockSize = 7168;

    PersistentStore();
    virtual ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    virtual int32_t ExternalReferenceToFileIndex(const ExternalFileReference& reference, bool create) = 0;
    virtual int32_t PathToFileIndex(const EngineString& path, bool create) = 0;
    virtual EngineString FileIndexToPath(int32_t index) = 0;
    virtual ExternalFileReference FileIndexToExternalReference(int32_t index) = 0;

    void Lock() { m_StoreLock.Lock(); }
    void Unlock() { m_StoreLock.Unlock(); }
    Mutex& GetPendingLock() { return m_PendingLock; }
    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }

    // References (callers hold the store lock).
    void LocalReferenceToInstanceID(const LocalReference& reference, int32_t& out);
    void InstanceIDToLocalReference(int32_t id, LocalReference& out);
    void SetActiveFile(int32_t index, int32_t which) { m_ActiveFiles[which & 1] = index; }
    void ClearActiveFile(int32_t which) { m_ActiveFiles[which & 1] = -1; }
    int32_t GetActiveFile(int32_t which) const { return m_ActiveFiles[which & 1]; }

    int32_t GetInstanceIDOfPathID(const EngineString& path, int64_t localID);
    void ExternalReferenceAndLocalIDToInstanceID(const ExternalFileReference& reference, int64_t localID, int32_t& out);
    bool ForgetInstanceIDsOfFile(const EngineString& path);
    void CollectLiveInstanceIDsOfFile(const EngineString& path, std::set<int32_t>& out);
    void CollectLiveInstanceIDsOfFileIndex(int32_t index, std::set<int32_t>& out);
    EngineString InstanceIDToPath(int32_t id);
    bool LockedInstanceIDToFileObjectKey(int32_t id, FileObjectKey& out);
    int32_t LockedFileObjectKeyToInstanceID(const FileObjectKey& key);
    int64_t LockedInstanceIDToLocalID(int32_t id);

    // Files: opening, redirects, streams, unloading (under the store lock).
    FileSlot* GetFileSlot(int32_t index);
    SerializedObjectFile* GetSerializedFile(const EngineString& path);
    SerializedObjectFile* GetSerializedFileOfIndex(int32_t index);
    FileSlot* GetFileSlotOfPath(const EngineString& path);
    SerializedObjectFile* GetFileHoldingObject(int32_t index, int64_t localID);
    bool IsFileLoaded(const EngineString& path);
    EngineString ResolveRedirectedPath(const EngineString& path);
    void SetPathRedirect(const EngineString& from, const EngineString& to);
    EngineString GetLoadErrorMessage(const EngineString& path);
    bool LoadExternalStream(const EngineString& path, const EngineString& realPath, int32_t options, int32_t dataOffset,
                            int32_t dataEnd);
    bool IsExternalStream(const EngineString& path);
    void UnloadFile(const EngineString& path, bool forgetDestroyed);
    void UnloadUnusedFiles();
    void CloseAllFiles();
    void ObjectNoLongerPersistent(int32_t id, bool destroyed);

    // Queries about objects in files.
    const TypeRecord* GetTypeOfObjectInFile(const EngineString& path, int64_t localID);
    const TypeRecord* GetTypeOfInstanceID(int32_t id);
    void GetTypesOfInstanceIDs(const dynamic_array<int32_t>& ids, dynamic_array<const TypeRecord*>& types);
    void GetTypesAndKeysOfInstanceIDs(const dynamic_array<int32_t>& ids, dynamic_array<const TypeRecord*>& types,
                                      dynamic_array<FileObjectKey>& keys);
    const TypeRecord* GetTypeOfInstanceIDIfProducible(int32_t id);
    bool IsObjectLoadableFromDisk(int32_t id);
    bool HasObjectOnDisk(const FileObjectKey& key);
    void GetFileObjectLocalIDs(const EngineString& path, dynamic_array<int64_t>& out);
    void GetFileObjectsAndTypes(const EngineString& path, dynamic_array<int64_t>& localIDs,
                                dynamic_array<const TypeRecord*>& types);
    void CollectAllInstanceIDsOfFile(const EngineString& path, std::set<int32_t>& out);
    void CollectAllInstanceIDsOfFile(const EngineString& path, dynamic_array<int32_t>& out);
    size_t CountAllInstanceIDsOfFile(const EngineString& path);

    // Loading, integrating and reloading.
    Object* LoadObject(int32_t id);
    Object* LoadObjectFromFileLocked(int32_t id);
    Object* GetObjectForLoadingThread(int32_t id);
    Object* FindReadPendingObject(int32_t id);
    Object* FindPendingObject(int32_t id);
    Object* ProduceObjectForFile(SerializedObjectFile& file, int32_t fileIndex, int64_t localID, int32_t id,
                                 int32_t creationMode);
    // A script component of a file: its script reference, the produce
    // callback's wrapper, then its script.
    void AttachStoredScript(Object& behaviour, int32_t fileIndex, const ScriptTypeReference& script,
                            const TypeRecord* type);
    static bool IsScriptAsset(const Object* object);
    // The script asset of that ID, read now (into the pending table, also
    // inside another object's read) when it is in a file and not read yet;
    // null for any other object.
    Object* ReadScriptAsset(int32_t id);
    // The entry's object (null: none made); the entry itself may move later.
    Object* GetOrCreatePendingEntry(SerializedObjectFile& file, int32_t fileIndex, int64_t localID, int32_t id,
                                    bool claim);
    Object* ReadPendingObject(int32_t id, const FileObjectKey& key, SerializedObjectFile* file, bool persistent);
    Object* ReadPendingObjectFromDisk(int32_t id, const FileObjectKey& key);
    void ReadUnclaimedPendingObjects();
    void IntegratePendingObjects();
    // The caller holds the pending lock; this releases it.
    Object* IntegratePendingObject(int32_t id);
    void MovePendingObjectsToQueue(const int32_t* ids, int32_t count, ObjectAwakeQueue& queue);
    // Appends each pending object's ID as 4 bytes, in awake order.
    void WritePendingInstanceIDs(dynamic_array<uint8_t>& stream);
    void ClearLoadedInstanceIDs(int32_t* ids, int32_t count);
    void LoadObjectsThreaded(const int32_t* ids, int32_t count, LoadProgress& progress, bool sortByFile);
    bool LoadFileObjects(const EngineString& path, const int64_t* localIDs, int32_t* ids, int32_t count,
                         bool reserveBlock, LoadProgress& progress);
    bool LoadAllObjectsOfFile(const EngineString& path);
    // Reads every object of the list that is not loaded yet, on the calling
    // thread, and integrates them before returning. IDs of no file are skipped.
    void LoadObjects(const dynamic_array<int32_t>& ids);
    bool ReloadObjectFromDisk(Object& object);
    void SetProduceCallback(ProduceCallback callback, void* userData);
    bool HasPendingObjects();
    bool HasUnclaimedPendingObjects();
    void DiscardPendingObjects(ObjectAwakeQueue& queue);
    void IntegrateAllPendingObjects();
    // The caller holds the pending lock; this releases it.
    void CheckPendingObjectConsistency(int32_t id);
    void MarkPendingObjectRead(int32_t id);

    // Redirected names compare in any letter case.
    struct RedirectNameLess
    {
        bool operator()(const EngineString& a, const EngineString& b) const;
    };

protected:
    // Every new file index gets its slot and its two file-ID tables.
    bool AddFileSlot();

private:
    void RegisterFileExternals(int32_t index);
    void EmptyFileIDTables(int32_t index);
    void CloseSlot(int32_t index, bool freeDestroyed);
    bool IsDestroyed(const FileSlot& slot, int64_t localID) const;
    // The caller holds the pending lock; this releases it before awaking.
    Object* IntegrateLockedEntry(int32_t id);
    void IntegrateUntilEmpty();
    const TypeRecord* RecordedTypeOf(int32_t id);

    dynamic_array<FileSlot> m_FileSlots;
    dynamic_array<SortedPairArray*> m_WriteFileIDs;
    dynamic_array<SortedPairArray*> m_ReadFileIDs;
    InstanceIDRemapper* m_Remapper;
    std::map<EngineString, EngineString, RedirectNameLess> m_Redirects;
    int32_t m_ActiveFiles[2] = {-1, -1};
    std::set<EngineString> m_StreamPaths;
    Mutex m_StoreLock;
    Mutex m_PendingLock;
    Mutex m_StreamLock;
    StoreHashMap<int32_t, PendingEntry, StoreIntKeyTraits> m_Pending;
    ProduceCallback m_ProduceCallback = nullptr;
    void* m_ProduceUserData = nullptr;
    PersistentStoreCalls m_Calls;
};

// Names files by their path alone.
class PlayerPersistentStore : public PersistentStore
{
public:
    PlayerPersistentStore();
    ~PlayerPersistentStore() override;

    int32_t ExternalReferenceToFileIndex(const ExternalFileReference& reference, bool create) override;
    int32_t PathToFileIndex(const EngineString& path, bool create) override;
    EngineString FileIndexToPath(int32_t index) override;
    ExternalFileReference FileIndexToExternalReference(int32_t index) override;

private:
    std::map<EngineString, int32_t> m_IndexByPath;
    dynamic_array<EngineString> m_PathByIndex;
};

// Null before CreatePersistentStore and after DestroyPersistentStore.
PersistentStore* GetPersistentStore();
void CreatePersistentStore();
void DestroyPersistentStore();
