#pragma once
// Maps the instance IDs of objects that belong to serialized files to their
// (file, local ID) pairs and back, loads such objects on demand, and hands
// objects that the loading thread produced over to the main thread.
#include <cstdint>

#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Threading/Mutex.h"

class Object;

// What one serialized file offers the store: its object table and the read
// of one object's data. The serialized-file reader implements it.
class SerializedObjectSource
{
public:
    virtual ~SerializedObjectSource() = default;
    // False when the file's table does not list the local ID.
    virtual bool GetObjectClassID(int64_t localID, int32_t& classID) const = 0;
    // Fills a produced object from the file; false when the data is bad.
    virtual bool ReadObject(int64_t localID, Object& object) = 0;
};

class PersistentStore
{
public:
    PersistentStore();
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    // The file is registered when new; a source given later replaces none.
    int32_t RegisterFile(const char* path, SerializedObjectSource* source);
    // References with file index 0 resolve within this file, others through its list.
    void SetActiveFile(int32_t fileIndex) { m_ActiveFile = fileIndex; }
    void AddExternalFile(int32_t fileIndex, int32_t externalFileIndex);

    InstanceID GetInstanceIDForFileAndLocalID(const char* path, int64_t localID);
    Object* LoadObject(InstanceID id);
    Object* InstanceIDToObjectThreadSafe(InstanceID id);
    Object* FindPendingObject(InstanceID id);
    bool IsObjectAvailable(InstanceID id);
    void MakeObjectUnpersistent(InstanceID id, int32_t mode);
    void InstanceIDToFileIDAndPathID(InstanceID id, FileIDAndPathID& out);
    void FileIDAndPathIDToInstanceID(const FileIDAndPathID& pair, InstanceID& out);

    // Local IDs of the file's objects destroyed at run time.
    int32_t GetDestroyedObjectCount(int32_t fileIndex);

    struct Impl;

private:
    Object* ProduceFromFile(InstanceID id, ObjectCreationMode mode);

    Impl* m_Impl;
    Mutex m_StoreLock;
    Mutex m_IntegrationLock;
    int32_t m_ActiveFile = 0;
    PersistentStoreCalls m_Calls;
};

// Null before CreatePersistentStore.
PersistentStore* GetPersistentStore();
void CreatePersistentStore();
void DestroyPersistentStore();
