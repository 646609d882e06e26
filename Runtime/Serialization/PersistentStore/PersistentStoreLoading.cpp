// Producing objects of files, reading them into the pending-object table on
// either thread, integrating them (registration, then awake in class order)
// and reloading live objects from disk.
#include <algorithm>
#include <cstdint>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"
#include "Runtime/Serialization/PersistentStore/LoadProgress.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"

namespace
{
constexpr int32_t kAwakeFromLoad = 3;
constexpr int32_t kStoreCreationMode = kObjectCreateDeferRegistration;

void LogError(const char* message, int32_t instanceID)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, instanceID, 0, 0);
}

struct KeyedID
{
    FileObjectKey key;
    int32_t id = 0;
};

bool KeyedLess(const KeyedID& a, const KeyedID& b)
{
    return a.key < b.key;
}

struct PendingItem
{
    int32_t id = 0;
    Object* object = nullptr;
};

// Registers a batch under one registry lock, then awakes it by class group
// and, within a group, by ascending ID.
void RegisterAndAwake(dynamic_array<PendingItem>& items)
{
    std::sort(items.begin(), items.end(), [](const PendingItem& a, const PendingItem& b) { return a.id < b.id; });
    LockObjectRegistry();
    for (const PendingItem& item : items)
        RegisterObjectNoLock(item.object);
    UnlockObjectRegistry();
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(items.size());
    for (const PendingItem& item : items)
        queue.Add(*item.object);
    queue.AwakeAllInInstanceIDOrder();
}
} // namespace

Object* PersistentStore::ProduceObjectForFile(SerializedObjectFile& file, int32_t fileIndex, int64_t localID,
                                              int32_t id, int32_t creationMode)
{
    const TypeRecord* type = nullptr;
    ScriptTypeReference script;
    MemoryLabel label = kMemSerialization;
    if (!file.GetProduceInfo(localID, type, script, label))
        return nullptr;
    Object* object =
        ProduceObject(Object::GetClassType(), type, id, label, static_cast<ObjectCreationMode>(creationMode));
    if (object == nullptr)
    {
        if (type != nullptr)
            LogError(PrintfToString("Could not produce class with ID %d.", type->persistentTypeID).c_str(), 0);
        else
            LogError("Could not produce class with NULL type.", 0);
        return nullptr;
    }
    if (script.localIdentifier == 0)
    {
        if (m_ProduceCallback != nullptr)
        {
            if (ScriptingWrapper* wrapper = m_ProduceCallback(m_ProduceUserData, id, type, object))
                object->SetManagedWrapper(wrapper);
        }
    }
    else if (object->IsManagedScriptObject())
    {
        AttachStoredScript(*object, fileIndex, script, type);
    }
    return object;
}

bool PersistentStore::IsScriptAsset(const Object* object)
{
    const TypeRecord* scriptType = FindTypeByName("MonoScript", 0);
    return object != nullptr && scriptType != nullptr && object->IsDerivedFrom(scriptType);
}

void PersistentStore::AttachStoredScript(Object& behaviour, int32_t fileIndex, const ScriptTypeReference& script,
                                         const TypeRecord* type)
{
    // The reference counts from the file the behaviour lies in.
    LocalReference reference;
    reference.fileID = script.fileIndex;
    reference.localIdentifier = script.localIdentifier;
    const int32_t active = m_ActiveFiles[0];
    m_ActiveFiles[0] = fileIndex;
    int32_t scriptID = 0;
    LocalReferenceToInstanceID(reference, scriptID);
    m_ActiveFiles[0] = active;

    Object* scriptObject = ReadScriptAsset(scriptID);
    ScriptComponentServices& scripts = GetScriptComponentServices();
    // Set before the callback, which may check what the behaviour runs.
    scripts.SetScriptReference(behaviour, scriptID);
    ScriptingWrapper* wrapper = nullptr;
    if (m_ProduceCallback != nullptr)
        wrapper = m_ProduceCallback(m_ProduceUserData, behaviour.GetInstanceID(), type, &behaviour);
    scripts.AttachLoadedScript(behaviour, scriptObject, wrapper);
}

Object* PersistentStore::ReadScriptAsset(int32_t id)
{
    if (id == 0)
        return nullptr;
    Mutex::AutoLock store(m_StoreLock);
    if (Object* read = FindReadPendingObject(id))
        return IsScriptAsset(read) ? read : nullptr;
    LockObjectRegistry();
    Object* live = FindInObjectRegistry(id);
    UnlockObjectRegistry();
    if (live != nullptr)
        return IsScriptAsset(live) ? live : nullptr;
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return nullptr;
    // Only a script asset may be read inside another read: it refers to no
    // other object, so the nested read cannot come back to the outer one.
    SerializedObjectFile* file = GetFileHoldingObject(key.serializedFileIndex, key.localIdentifier);
    const TypeRecord* type = file != nullptr ? file->GetTypeRecordOf(key.localIdentifier) : nullptr;
    const TypeRecord* scriptType = FindTypeByName("MonoScript", 0);
    if (type == nullptr || scriptType == nullptr || !type->IsDerivedFrom(scriptType))
        return nullptr;
    const int32_t active = m_ActiveFiles[0];
    Object* script = ReadPendingObject(id, key, file, true);
    m_ActiveFiles[0] = active;
    return IsScriptAsset(script) ? script : nullptr;
}

Object* PersistentStore::GetOrCreatePendingEntry(SerializedObjectFile& file, int32_t fileIndex, int64_t localID,
                                                 int32_t id, bool claim)
{
    Mutex::AutoLock pending(m_PendingLock);
    if (PendingEntry* entry = m_Pending.Find(id))
    {
        if (claim)
            entry->claimed = true;
        return entry->object;
    }
    Object* object = ProduceObjectForFile(file, fileIndex, localID, id, kStoreCreationMode);
    if (object == nullptr)
        return nullptr;
    PendingEntry entry;
    entry.object = object;
    entry.claimed = claim;
    if (m_Pending.Insert(id, entry) == nullptr)
    {
        DestroySingleObjectWithoutStore(object);
        return nullptr;
    }
    return object;
}

Object* PersistentStore::ReadPendingObject(int32_t id, const FileObjectKey& key, SerializedObjectFile* file,
                                           bool persistent)
{
    if (file == nullptr)
        file = GetFileHoldingObject(key.serializedFileIndex, key.localIdentifier);
    if (file == nullptr)
        return nullptr;
    {
        // An object already read is read only once.
        Mutex::AutoLock pending(m_PendingLock);
        if (PendingEntry* entry = m_Pending.Find(id); entry != nullptr && entry->readComplete)
        {
            entry->claimed = true;
            return entry->object;
        }
    }
    Object* object = GetOrCreatePendingEntry(*file, key.serializedFileIndex, key.localIdentifier, id, true);
    if (object == nullptr)
        return nullptr;
    m_ActiveFiles[0] = key.serializedFileIndex;
    file->ReadObject(key.localIdentifier, 1, persistent, nullptr, nullptr, *object);
    m_ActiveFiles[0] = -1;
    MarkPendingObjectRead(id);
    return object;
}

Object* PersistentStore::ReadPendingObjectFromDisk(int32_t id, const FileObjectKey& key)
{
    return ReadPendingObject(id, key, nullptr, true);
}

void PersistentStore::MarkPendingObjectRead(int32_t id)
{
    Mutex::AutoLock pending(m_PendingLock);
    PendingEntry* entry = m_Pending.Find(id);
    if (entry == nullptr)
        return;
    entry->object->PrepareAfterLoadThreaded();
    // The table may have grown inside the call.
    entry = m_Pending.Find(id);
    if (entry != nullptr)
        entry->readComplete = true;
}

void PersistentStore::ReadUnclaimedPendingObjects()
{
    Mutex::AutoLock store(m_StoreLock);
    for (;;)
    {
        dynamic_array<int32_t> unclaimed(kMemTempAlloc);
        {
            Mutex::AutoLock pending(m_PendingLock);
            m_Pending.ForEach([&](int32_t id, const PendingEntry& entry) {
                if (!entry.claimed)
                    unclaimed.push_back(id);
            });
        }
        dynamic_array<KeyedID> keyed(kMemTempAlloc);
        for (int32_t id : unclaimed)
        {
            KeyedID item;
            item.id = id;
            if (m_Remapper->InstanceIDToFileObjectKey(id, item.key))
                keyed.push_back(item);
        }
        if (keyed.empty())
            return;
        std::sort(keyed.begin(), keyed.end(), KeyedLess);
        for (const KeyedID& item : keyed)
        {
            ReadPendingObjectFromDisk(item.id, item.key);
            // An object its file no longer holds stays unread; it must not be
            // offered to the next pass again.
            Mutex::AutoLock pending(m_PendingLock);
            if (PendingEntry* entry = m_Pending.Find(item.id))
                entry->claimed = true;
        }
    }
}

void PersistentStore::IntegratePendingObjects()
{
    dynamic_array<PendingItem> items(kMemTempAlloc);
    {
        Mutex::AutoLock pending(m_PendingLock);
        items.reserve(m_Pending.GetCount());
        m_Pending.ForEach([&](int32_t id, const PendingEntry& entry) {
            PendingItem item;
            item.id = id;
            item.object = entry.object;
            items.push_back(item);
        });
        m_Pending.Clear();
    }
    RegisterAndAwake(items);
}

Object* PersistentStore::IntegrateLockedEntry(int32_t id)
{
    PendingEntry* entry = m_Pending.Find(id);
    Object* object = entry != nullptr ? entry->object : nullptr;
    if (object == nullptr)
    {
        m_PendingLock.Unlock();
        return nullptr;
    }
    m_Pending.Erase(id);
    RegisterObject(object);
    m_PendingLock.Unlock();
    object->AwakeAfterLoad(kAwakeFromLoad);
    return object;
}

Object* PersistentStore::IntegratePendingObject(int32_t id)
{
    PendingEntry* entry = m_Pending.Find(id);
    if (entry != nullptr && entry->readComplete)
        return IntegrateLockedEntry(id);
    m_PendingLock.Unlock();
    return nullptr;
}

void PersistentStore::IntegrateUntilEmpty()
{
    while (HasPendingObjects())
    {
        ReadUnclaimedPendingObjects();
        IntegratePendingObjects();
    }
}

Object* PersistentStore::LoadObject(int32_t id)
{
    m_PendingLock.Lock();
    PendingEntry* entry = m_Pending.Find(id);
    if (entry != nullptr && entry->readComplete)
        return IntegrateLockedEntry(id);
    m_PendingLock.Unlock();

    // The store lock spans the read and the integration of everything the
    // read pulled in, so no other thread's load interleaves with them.
    Mutex::AutoLock store(m_StoreLock);
    if (m_ActiveFiles[0] != -1)
    {
        // A component read before its script needs the script's class for
        // the rest of its own data.
        if (Object* script = ReadScriptAsset(id))
            return script;
        LogError("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
                 "of C# classes may not load objects either. See stacktrace.)",
                 0);
        return nullptr;
    }
    Object* object = LoadObjectFromFileLocked(id);
    if (object != nullptr)
        IntegrateUntilEmpty();
    return object;
}

Object* PersistentStore::LoadObjectFromFileLocked(int32_t id)
{
    Mutex::AutoLock store(m_StoreLock);
    {
        Mutex::AutoLock pending(m_PendingLock);
        if (PendingEntry* entry = m_Pending.Find(id); entry != nullptr && entry->claimed)
            return entry->object;
    }
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return nullptr;
    return ReadPendingObjectFromDisk(id, key);
}

Object* PersistentStore::GetObjectForLoadingThread(int32_t id)
{
    if (id == 0)
        return nullptr;
    Mutex::AutoLock store(m_StoreLock);
    {
        Mutex::AutoLock pending(m_PendingLock);
        LockObjectRegistry();
        const ObjectRegistry* registry = GetObjectRegistry();
        Object* live = registry != nullptr ? registry->Find(id) : nullptr;
        UnlockObjectRegistry();
        if (live != nullptr)
            return live;
        if (PendingEntry* entry = m_Pending.Find(id))
            return entry->object;
    }
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return nullptr;
    SerializedObjectFile* file = GetFileHoldingObject(key.serializedFileIndex, key.localIdentifier);
    if (file == nullptr)
        return nullptr;
    return GetOrCreatePendingEntry(*file, key.serializedFileIndex, key.localIdentifier, id, false);
}

Object* PersistentStore::FindReadPendingObject(int32_t id)
{
    Mutex::AutoLock pending(m_PendingLock);
    const PendingEntry* entry = m_Pending.Find(id);
    return entry != nullptr && entry->readComplete ? entry->object : nullptr;
}

Object* PersistentStore::FindPendingObject(int32_t id)
{
    Mutex::AutoLock pending(m_PendingLock);
    const PendingEntry* entry = m_Pending.Find(id);
    return entry != nullptr ? entry->object : nullptr;
}

void PersistentStore::MovePendingObjectsToQueue(const int32_t* ids, int32_t count, ObjectAwakeQueue& queue)
{
    Mutex::AutoLock pending(m_PendingLock);
    for (int32_t i = 0; i < count; ++i)
    {
        PendingEntry* entry = m_Pending.Find(ids[i]);
        if (entry == nullptr)
            continue;
        if (entry->object != nullptr)
            queue.Add(*entry->object);
        m_Pending.Erase(ids[i]);
    }
}

void PersistentStore::WritePendingInstanceIDs(dynamic_array<uint8_t>& stream)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock pending(m_PendingLock);
        m_Pending.ForEach([&](int32_t, const PendingEntry& entry) {
            if (entry.object != nullptr)
                queue.Add(*entry.object);
        });
    }
    for (int32_t bucket = 0; bucket < kAwakeBucketCount; ++bucket)
    {
        for (const AwakeQueueItem& item : queue.GetBucket(bucket))
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&item.instanceID);
            for (size_t i = 0; i < sizeof(item.instanceID); ++i)
                stream.push_back(bytes[i]);
        }
    }
}

void PersistentStore::ClearLoadedInstanceIDs(int32_t* ids, int32_t count)
{
    {
        Mutex::AutoLock pending(m_PendingLock);
        for (int32_t i = 0; i < count; ++i)
        {
            if (m_Pending.Find(ids[i]) != nullptr)
                ids[i] = 0;
        }
    }
    LockObjectRegistry();
    const ObjectRegistry* registry = GetObjectRegistry();
    for (int32_t i = 0; registry != nullptr && i < count; ++i)
    {
        if (ids[i] != 0 && registry->Contains(ids[i]))
            ids[i] = 0;
    }
    UnlockObjectRegistry();
}

void PersistentStore::LoadObjectsThreaded(const int32_t* ids, int32_t count, LoadProgress& progress, bool sortByFile)
{
    if (count <= 0)
        return;
    Mutex::AutoLock store(m_StoreLock);
    dynamic_array<int32_t> copy(kMemTempAlloc);
    copy.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        copy.push_back(ids[i]);
    ClearLoadedInstanceIDs(copy.data(), count);
    dynamic_array<KeyedID> records(kMemTempAlloc);
    records.reserve(static_cast<size_t>(count));
    for (int32_t id : copy)
    {
        KeyedID record;
        record.id = id;
        if (id == 0 || !m_Remapper->InstanceIDToFileObjectKey(id, record.key))
            record.id = 0;
        records.push_back(record);
    }
    if (sortByFile)
        std::stable_sort(records.begin(), records.end(), KeyedLess);
    for (const KeyedID& record : records)
    {
        progress.Step();
        if (record.id == 0)
            continue;
        if (Object* object = ReadPendingObjectFromDisk(record.id, record.key))
            progress.CallHandlers(object);
    }
    ReadUnclaimedPendingObjects();
}

bool PersistentStore::LoadFileObjects(const EngineString& path, const int64_t* localIDs, int32_t* ids, int32_t count,
                                      bool reserveBlock, LoadProgress& progress)
{
    Mutex::AutoLock store(m_StoreLock);
    const int32_t index = PathToFileIndex(path, true);
    FileSlot* slot = index == -1 ? nullptr : GetFileSlot(index);
    if (slot == nullptr || slot->file == nullptr)
        return true;
    SerializedObjectFile* file = slot->file;
    dynamic_array<int64_t> allLocalIDs(kMemTempAlloc);
    dynamic_array<int32_t> allIDs(kMemTempAlloc);
    if (count == -1)
    {
        GetFileObjectLocalIDs(path, allLocalIDs);
        count = static_cast<int32_t>(allLocalIDs.size());
        progress.total += static_cast<float>(count);
        allIDs.ResizeInitialized(static_cast<size_t>(count));
        localIDs = allLocalIDs.data();
        ids = allIDs.data();
    }
    if (count < 0)
        return true;
    bool blockReserved = false;
    if (reserveBlock)
    {
        int64_t highest = 0;
        for (int32_t i = 0; i < count; ++i)
            highest = std::max(highest, localIDs[i]);
        int32_t start = 0;
        int32_t end = 0;
        // Past the highest ID no block is reserved; the maps serve instead.
        blockReserved = m_Remapper->ReserveBlock(highest, index, start, end);
        if (blockReserved)
        {
            for (int32_t i = 0; i < count; ++i)
                ids[i] = localIDs[i] >= 0 ? static_cast<int32_t>(start + 2 * localIDs[i]) : 0;
        }
    }
    if (!blockReserved)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            FileObjectKey key;
            key.serializedFileIndex = index;
            key.localIdentifier = localIDs[i];
            ids[i] = m_Remapper->FileObjectKeyToInstanceID(key);
        }
        ClearLoadedInstanceIDs(ids, count);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        progress.Step();
        if (ids[i] == 0)
            continue;
        FileObjectKey key;
        key.serializedFileIndex = index;
        key.localIdentifier = localIDs[i];
        if (Object* object = ReadPendingObject(ids[i], key, file, !blockReserved))
            progress.CallHandlers(object);
    }
    ReadUnclaimedPendingObjects();
    if (blockReserved)
        m_Remapper->EndBlock();
    return false;
}

bool PersistentStore::LoadAllObjectsOfFile(const EngineString& path)
{
    Mutex::AutoLock store(m_StoreLock);
    const int32_t index = PathToFileIndex(path, true);
    FileSlot* slot = index == -1 ? nullptr : GetFileSlot(index);
    if (slot == nullptr || slot->file == nullptr)
        return true;
    SerializedObjectFile* file = slot->file;
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    GetFileObjectLocalIDs(path, localIDs);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(localIDs.size());
    for (int64_t localID : localIDs)
    {
        FileObjectKey key;
        key.serializedFileIndex = index;
        key.localIdentifier = localID;
        ids.push_back(m_Remapper->FileObjectKeyToInstanceID(key));
    }
    ClearLoadedInstanceIDs(ids.data(), static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i] == 0)
            continue;
        FileObjectKey key;
        key.serializedFileIndex = index;
        key.localIdentifier = localIDs[i];
        ReadPendingObject(ids[i], key, file, true);
    }
    ReadUnclaimedPendingObjects();
    IntegratePendingObjects();
    return false;
}

void PersistentStore::LoadObjects(const dynamic_array<int32_t>& ids)
{
    if (ids.empty())
        return;
    Mutex::AutoLock store(m_StoreLock);
    LoadProgress progress;
    const size_t count = std::min(ids.size(), static_cast<size_t>(INT32_MAX));
    LoadObjectsThreaded(ids.data(), static_cast<int32_t>(count), progress, true);
    IntegratePendingObjects();
}

bool PersistentStore::ReloadObjectFromDisk(Object& object)
{
    Mutex::AutoLock store(m_StoreLock);
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(object.GetInstanceID(), key))
    {
        LogError("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedObjectFile* file = GetFileHoldingObject(key.serializedFileIndex, key.localIdentifier);
    if (file == nullptr)
    {
        LogError("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    m_ActiveFiles[0] = key.serializedFileIndex;
    file->ReadObject(key.localIdentifier, 1, true, nullptr, nullptr, object);
    object.PrepareAfterLoadThreaded();
    m_ActiveFiles[0] = -1;
    object.AwakeAfterLoad(kAwakeFromLoad);
    IntegrateUntilEmpty();
    return true;
}

void PersistentStore::SetProduceCallback(ProduceCallback callback, void* userData)
{
    m_ProduceCallback = callback;
    m_ProduceUserData = userData;
}

bool PersistentStore::HasPendingObjects()
{
    Mutex::AutoLock pending(m_PendingLock);
    return !m_Pending.IsEmpty();
}

bool PersistentStore::HasUnclaimedPendingObjects()
{
    Mutex::AutoLock pending(m_PendingLock);
    bool found = false;
    m_Pending.ForEach([&](int32_t, const PendingEntry& entry) { found = found || !entry.claimed; });
    return found;
}

void PersistentStore::DiscardPendingObjects(ObjectAwakeQueue& queue)
{
    Mutex::AutoLock pending(m_PendingLock);
    m_Pending.ForEach([&](int32_t, const PendingEntry& entry) {
        if (entry.object != nullptr)
            queue.Add(*entry.object);
    });
    m_Pending.Clear();
}

void PersistentStore::IntegrateAllPendingObjects()
{
    Mutex::AutoLock store(m_StoreLock);
    IntegrateUntilEmpty();
}

void PersistentStore::CheckPendingObjectConsistency(int32_t id)
{
    PendingEntry* entry = m_Pending.Find(id);
    Object* object = entry != nullptr && entry->readComplete ? entry->object : nullptr;
    m_PendingLock.Unlock();
    if (object != nullptr)
        object->CheckConsistency();
}
