#pragma once
// What the object model asks of the persistent store, which sits above it:
// the store installs these calls when it is created. Without a store, no
// positive ID can be loaded and nothing is persistent.
#include <cstdint>

#include "Runtime/Objects/ObjectTypes.h"

class Object;

struct FileIDAndPathID
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

struct PersistentStoreCalls
{
    void* store;
    Object* (*loadObject)(void* store, InstanceID id);
    Object* (*instanceIDToObjectThreadSafe)(void* store, InstanceID id);
    Object* (*findPendingObject)(void* store, InstanceID id);
    bool (*isObjectAvailable)(void* store, InstanceID id);
    void (*makeObjectUnpersistent)(void* store, InstanceID id, int32_t mode);
    void (*instanceIDToFileIDAndPathID)(void* store, InstanceID id, FileIDAndPathID& out);
    void (*fileIDAndPathIDToInstanceID)(void* store, const FileIDAndPathID& pair, InstanceID& out);
};

// Installs the store's calls (null: none) and returns the previous set.
const PersistentStoreCalls* SetPersistentStoreCalls(const PersistentStoreCalls* calls);
const PersistentStoreCalls* GetPersistentStoreCalls();
