#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Serialization/PPtrStreamCalls.h"
#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"
#include "Runtime/Serialization/PersistentStore/SortedPairArray.h"
#include "Runtime/Serialization/SerializedData/BuiltinConversions.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"

namespace
{
PersistentStore* g_PersistentStore = nullptr;

PersistentStore* Self(void* store)
{
    return static_cast<PersistentStore*>(store);
}

Object* CallLoadObject(void* store, InstanceID id)
{
    return Self(store)->LoadObject(id);
}
Object* CallLoadingThread(void* store, InstanceID id)
{
    return Self(store)->GetObjectForLoadingThread(id);
}
Object* CallFindReadPending(void* store, InstanceID id)
{
    return Self(store)->FindReadPendingObject(id);
}
bool CallIsLoadable(void* store, InstanceID id)
{
    return Self(store)->IsObjectLoadableFromDisk(id);
}
void CallNoLongerPersistent(void* store, InstanceID id, int32_t mode)
{
    Self(store)->ObjectNoLongerPersistent(id, mode == 1);
}
void CallToLocalReference(void* store, InstanceID id, FileIDAndPathID& out)
{
    LocalReference reference;
    Self(store)->InstanceIDToLocalReference(id, reference);
    out.fileID = reference.fileID;
    out.pathID = reference.localIdentifier;
}
void CallToInstanceID(void* store, const FileIDAndPathID& pair, InstanceID& out)
{
    LocalReference reference;
    reference.fileID = pair.fileID;
    reference.localIdentifier = pair.pathID;
    Self(store)->LocalReferenceToInstanceID(reference, out);
}

// The stream visitors' reference conversion: through the global store.
void StreamInstanceIDToFile(int32_t instanceID, TransferVisitor&, int32_t& fileID, int64_t& pathID)
{
    LocalReference reference;
    if (PersistentStore* store = GetPersistentStore())
        store->InstanceIDToLocalReference(instanceID, reference);
    fileID = reference.fileID;
    pathID = reference.localIdentifier;
}
int32_t StreamFileToInstanceID(int32_t fileID, int64_t pathID, TransferVisitor&)
{
    int32_t id = 0;
    if (PersistentStore* store = GetPersistentStore())
        store->LocalReferenceToInstanceID(LocalReference{fileID, pathID}, id);
    return id;
}
const PPtrStreamCalls kStreamCalls = {&StreamInstanceIDToFile, &StreamFileToInstanceID};

SortedPairArray* NewPairArray()
{
    return new (kMemSerialization, 8, __FILE__, __LINE__) SortedPairArray(kMemSerialization);
}
} // namespace

PersistentStore::PersistentStore()
    : m_FileSlots(kMemManager), m_WriteFileIDs(kMemSerialization), m_ReadFileIDs(kMemSerialization),
      m_Remapper(new (kMemSerialization, 8, __FILE__, __LINE__) InstanceIDRemapper),
      m_Pending(kMemSerialization), m_Calls{this,
                                            &CallLoadObject,
                                            &CallLoadingThread,
                                            &CallFindReadPending,
                                            &CallIsLoadable,
                                            &CallNoLongerPersistent,
                                            &CallToLocalReference,
                                            &CallToInstanceID}
{
    SetPersistentStoreCalls(&m_Calls);
}

PersistentStore::~PersistentStore()
{
    if (GetPersistentStoreCalls() == &m_Calls)
        SetPersistentStoreCalls(nullptr);
    m_StoreLock.Lock();
    for (FileSlot& slot : m_FileSlots)
    {
        if (slot.destroyedLocalIDs != nullptr)
            DeleteLabelled(slot.destroyedLocalIDs, kMemSerialization);
        slot.destroyedLocalIDs = nullptr;
        ReleaseSerializedObjectFile(slot.file);
        slot.file = nullptr;
    }
    DeleteLabelled(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
    m_StoreLock.Unlock();
    m_Pending.Clear();
    for (SortedPairArray* table : m_WriteFileIDs)
        DeleteLabelled(table, kMemSerialization);
    for (SortedPairArray* table : m_ReadFileIDs)
        DeleteLabelled(table, kMemSerialization);
}

bool PersistentStore::AddFileSlot()
{
    SortedPairArray* write = NewPairArray();
    SortedPairArray* read = NewPairArray();
    if (!m_FileSlots.push_back(FileSlot()) || !m_WriteFileIDs.push_back(write) || !m_ReadFileIDs.push_back(read))
        return false;
    return true;
}

void PersistentStore::EmptyFileIDTables(int32_t index)
{
    m_WriteFileIDs[static_cast<size_t>(index)]->Clear();
    m_ReadFileIDs[static_cast<size_t>(index)]->Clear();
}

void PersistentStore::LocalReferenceToInstanceID(const LocalReference& reference, int32_t& out)
{
    out = 0;
    if (reference.localIdentifier == 0)
        return;
    const int32_t active = m_ActiveFiles[0];
    if (active < 0 || static_cast<size_t>(active) >= m_ReadFileIDs.size())
        return;
    int32_t file = active;
    if (reference.fileID != 0)
    {
        const int32_t* global = m_ReadFileIDs[static_cast<size_t>(active)]->Find(reference.fileID);
        if (global == nullptr)
            return;
        file = *global;
    }
    FileObjectKey key;
    key.serializedFileIndex = file;
    key.localIdentifier = reference.localIdentifier;
    out = m_Remapper->FileObjectKeyToInstanceID(key);
}

void PersistentStore::InstanceIDToLocalReference(int32_t id, LocalReference& out)
{
    out = LocalReference{};
    FileObjectKey key;
    if (id == 0 || !m_Remapper->InstanceIDToFileObjectKey(id, key))
        return;
    const int32_t writer = m_ActiveFiles[1];
    if (writer < 0 || static_cast<size_t>(writer) >= m_WriteFileIDs.size())
        return;
    int32_t fileID = 0;
    if (const int32_t* known = m_WriteFileIDs[static_cast<size_t>(writer)]->Find(key.serializedFileIndex))
    {
        fileID = *known;
    }
    else
    {
        SerializedObjectFile* file = m_FileSlots[static_cast<size_t>(writer)].file;
        if (file == nullptr || !file->AddExternalReference(FileIndexToExternalReference(key.serializedFileIndex)))
            return;
        fileID = static_cast<int32_t>(file->GetExternalCount());
        m_WriteFileIDs[static_cast<size_t>(writer)]->Set(key.serializedFileIndex, fileID);
        m_ReadFileIDs[static_cast<size_t>(writer)]->Set(fileID, key.serializedFileIndex);
    }
    out.fileID = fileID;
    out.localIdentifier = key.localIdentifier;
}

int32_t PersistentStore::GetInstanceIDOfPathID(const EngineString& path, int64_t localID)
{
    Mutex::AutoLock lock(m_StoreLock);
    FileObjectKey key;
    key.serializedFileIndex = PathToFileIndex(path, true);
    key.localIdentifier = localID;
    return m_Remapper->FileObjectKeyToInstanceID(key);
}

void PersistentStore::ExternalReferenceAndLocalIDToInstanceID(const ExternalFileReference& reference, int64_t localID,
                                                              int32_t& out)
{
    FileObjectKey key;
    key.serializedFileIndex = ExternalReferenceToFileIndex(reference, true);
    key.localIdentifier = localID;
    out = m_Remapper->FileObjectKeyToInstanceID(key);
}

bool PersistentStore::ForgetInstanceIDsOfFile(const EngineString& path)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, false);
    if (index == -1)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_Remapper->RemoveFile(index, removed);
    return true;
}

void PersistentStore::CollectLiveInstanceIDsOfFile(const EngineString& path, std::set<int32_t>& out)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, false);
    if (index != -1)
        m_Remapper->CollectLiveInstanceIDsOfFile(index, out);
}

void PersistentStore::CollectLiveInstanceIDsOfFileIndex(int32_t index, std::set<int32_t>& out)
{
    Mutex::AutoLock lock(m_StoreLock);
    if (index != -1)
        m_Remapper->CollectLiveInstanceIDsOfFile(index, out);
}

EngineString PersistentStore::InstanceIDToPath(int32_t id)
{
    Mutex::AutoLock lock(m_StoreLock);
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return EngineString(kMemString);
    return FileIndexToPath(key.serializedFileIndex);
}

bool PersistentStore::LockedInstanceIDToFileObjectKey(int32_t id, FileObjectKey& out)
{
    Mutex::AutoLock lock(m_StoreLock);
    return m_Remapper->InstanceIDToFileObjectKey(id, out);
}

int32_t PersistentStore::LockedFileObjectKeyToInstanceID(const FileObjectKey& key)
{
    Mutex::AutoLock lock(m_StoreLock);
    return m_Remapper->FileObjectKeyToInstanceID(key);
}

int64_t PersistentStore::LockedInstanceIDToLocalID(int32_t id)
{
    Mutex::AutoLock lock(m_StoreLock);
    FileObjectKey key;
    return m_Remapper->InstanceIDToFileObjectKey(id, key) ? key.localIdentifier : 0;
}

PlayerPersistentStore::PlayerPersistentStore() : m_PathByIndex(kMemSerialization) {}

PlayerPersistentStore::~PlayerPersistentStore() = default;

int32_t PlayerPersistentStore::PathToFileIndex(const EngineString& path, bool create)
{
    const auto found = m_IndexByPath.find(path);
    if (found != m_IndexByPath.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = static_cast<int32_t>(m_PathByIndex.size());
    EngineString stored(path.c_str(), path.size(), kMemSerialization);
    if (!m_PathByIndex.push_back(stored))
        return -1;
    if (!AddFileSlot())
        return -1;
    m_IndexByPath.emplace(stored, index);
    return index;
}

int32_t PlayerPersistentStore::ExternalReferenceToFileIndex(const ExternalFileReference& reference, bool create)
{
    return PathToFileIndex(reference.pathName, create);
}

EngineString PlayerPersistentStore::FileIndexToPath(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_PathByIndex.size())
        return EngineString(kMemString);
    const EngineString& stored = m_PathByIndex[static_cast<size_t>(index)];
    return EngineString(stored.c_str(), stored.size(), stored.GetMemoryLabel());
}

ExternalFileReference PlayerPersistentStore::FileIndexToExternalReference(int32_t index)
{
    ExternalFileReference reference(kMemString);
    if (index >= 0 && static_cast<size_t>(index) < m_PathByIndex.size())
    {
        const EngineString& stored = m_PathByIndex[static_cast<size_t>(index)];
        reference.pathName = EngineString(stored.c_str(), stored.size(), kMemString);
    }
    return reference;
}

PersistentStore* GetPersistentStore()
{
    return g_PersistentStore;
}

void CreatePersistentStore()
{
    if (g_PersistentStore != nullptr)
        return;
    g_PersistentStore = new (kMemManager, 16, __FILE__, __LINE__) PlayerPersistentStore;
    SetPPtrStreamCalls(&kStreamCalls);
    RegisterBuiltinConversions();
}

void DestroyPersistentStore()
{
    PersistentStore* store = g_PersistentStore;
    if (GetPPtrStreamCalls() == &kStreamCalls)
        SetPPtrStreamCalls(nullptr);
    g_PersistentStore = nullptr;
    if (store != nullptr)
        DeleteLabelled(store, kMemManager);
}
