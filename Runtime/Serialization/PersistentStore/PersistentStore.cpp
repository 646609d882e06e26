#include "Runtime/Serialization/PersistentStore/PersistentStore.h"

#include <cstring>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RegistryHashMap.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
PersistentStore* g_PersistentStore = nullptr;

struct FileLocalKey
{
    int32_t file;
    int64_t local;
};

struct FileLocalKeyTraits
{
    static uint32_t Hash(const FileLocalKey& key)
    {
        const uint64_t local = static_cast<uint64_t>(key.local);
        return HashInstanceID(static_cast<uint32_t>(key.file) ^ HashInstanceID(static_cast<uint32_t>(local)) ^
                              HashInstanceID(static_cast<uint32_t>(local >> 32)));
    }
    static bool Equal(const FileLocalKey& a, const FileLocalKey& b) { return a.file == b.file && a.local == b.local; }
};

struct StoredFile
{
    explicit StoredFile(const char* filePath)
        : path(filePath, std::strlen(filePath), kMemSerialization), externals(kMemSerialization),
          destroyed(kMemSerialization)
    {
    }
    EngineString path;
    SerializedObjectSource* source = nullptr;
    dynamic_array<int32_t> externals;
    dynamic_array<int64_t> destroyed;
};
} // namespace

struct PersistentStore::Impl
{
    Impl() : files(kMemSerialization), byID(kMemSerialization), byPair(kMemSerialization), pending(kMemSerialization) {}
    ~Impl()
    {
        for (StoredFile* file : files)
            DeleteLabelled(file, kMemSerialization);
    }

    bool Lookup(InstanceID id, FileLocalKey& out) const
    {
        const FileLocalKey* found = byID.Find(id);
        if (found == nullptr || found->file < 0)
            return false;
        out = *found;
        return true;
    }

    dynamic_array<StoredFile*> files;
    RegistryHashMap<int32_t, FileLocalKey, RegistryIntKey> byID;
    RegistryHashMap<FileLocalKey, InstanceID, FileLocalKeyTraits> byPair;
    // Produced by the loading thread, not yet taken over by the main thread.
    RegistryHashMap<int32_t, Object*, RegistryIntKey> pending;
    InstanceID lastID = 0;
};

namespace
{
Object* CallLoadObject(void* store, InstanceID id)
{
    return static_cast<PersistentStore*>(store)->LoadObject(id);
}
Object* CallThreadSafe(void* store, InstanceID id)
{
    return static_cast<PersistentStore*>(store)->InstanceIDToObjectThreadSafe(id);
}
Object* CallFindPending(void* store, InstanceID id)
{
    return static_cast<PersistentStore*>(store)->FindPendingObject(id);
}
bool CallIsAvailable(void* store, InstanceID id)
{
    return static_cast<PersistentStore*>(store)->IsObjectAvailable(id);
}
void CallMakeUnpersistent(void* store, InstanceID id, int32_t mode)
{
    static_cast<PersistentStore*>(store)->MakeObjectUnpersistent(id, mode);
}
void CallToPair(void* store, InstanceID id, FileIDAndPathID& out)
{
    static_cast<PersistentStore*>(store)->InstanceIDToFileIDAndPathID(id, out);
}
void CallToID(void* store, const FileIDAndPathID& pair, InstanceID& out)
{
    static_cast<PersistentStore*>(store)->FileIDAndPathIDToInstanceID(pair, out);
}
} // namespace

PersistentStore::PersistentStore()
    : m_Impl(new (kMemSerialization, 16, __FILE__, __LINE__) Impl),
      m_Calls{this,        &CallLoadObject, &CallThreadSafe, &CallFindPending, &CallIsAvailable, &CallMakeUnpersistent,
              &CallToPair, &CallToID}
{
    SetPersistentStoreCalls(&m_Calls);
}

PersistentStore::~PersistentStore()
{
    if (GetPersistentStoreCalls() == &m_Calls)
        SetPersistentStoreCalls(nullptr);
    DeleteLabelled(m_Impl, kMemSerialization);
}

int32_t PersistentStore::RegisterFile(const char* path, SerializedObjectSource* source)
{
    Mutex::AutoLock lock(m_StoreLock);
    for (size_t i = 0; i < m_Impl->files.size(); ++i)
    {
        if (m_Impl->files[i]->path == path)
        {
            if (source != nullptr)
                m_Impl->files[i]->source = source;
            return static_cast<int32_t>(i);
        }
    }
    StoredFile* file = new (kMemSerialization, 16, __FILE__, __LINE__) StoredFile(path);
    file->source = source;
    m_Impl->files.push_back(file);
    return static_cast<int32_t>(m_Impl->files.size() - 1);
}

void PersistentStore::AddExternalFile(int32_t fileIndex, int32_t externalFileIndex)
{
    Mutex::AutoLock lock(m_StoreLock);
    if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Impl->files.size())
        m_Impl->files[static_cast<size_t>(fileIndex)]->externals.push_back(externalFileIndex);
}

InstanceID PersistentStore::GetInstanceIDForFileAndLocalID(const char* path, int64_t localID)
{
    const int32_t file = RegisterFile(path, nullptr);
    Mutex::AutoLock lock(m_StoreLock);
    const FileLocalKey key = {file, localID};
    if (const InstanceID* known = m_Impl->byPair.Find(key))
        return *known;
    // Positive IDs belong to files; run-time IDs are negative.
    m_Impl->lastID += 2;
    m_Impl->byPair.Insert(key, m_Impl->lastID);
    m_Impl->byID.Insert(m_Impl->lastID, key) = key;
    return m_Impl->lastID;
}

Object* PersistentStore::ProduceFromFile(InstanceID id, ObjectCreationMode mode)
{
    FileLocalKey key;
    SerializedObjectSource* source = nullptr;
    int32_t classID = 0;
    {
        Mutex::AutoLock lock(m_StoreLock);
        if (!m_Impl->Lookup(id, key))
            return nullptr;
        source = m_Impl->files[static_cast<size_t>(key.file)]->source;
        if (source == nullptr || !source->GetObjectClassID(key.local, classID))
            return nullptr;
    }
    const TypeRecord* type = FindTypeByPersistentTypeID(classID);
    if (type == nullptr)
        type = GetOrCreateTypeForPersistentTypeID(classID);
    // A class ID that no class owns gives a placeholder without a factory: null.
    Object* object = ProduceObject(Object::GetClassType(), type, id, kMemBaseObject, mode);
    if (object == nullptr)
        return nullptr;
    if (!source->ReadObject(key.local, *object))
    {
        DestroySingleObjectWithoutStore(object);
        return nullptr;
    }
    object->SetIsPersistent(true);
    return object;
}

Object* PersistentStore::LoadObject(InstanceID id)
{
    if (id <= 0)
        return nullptr;
    Object* pending = nullptr;
    {
        Mutex::AutoLock lock(m_IntegrationLock);
        if (Object** found = m_Impl->pending.Find(id))
        {
            pending = *found;
            *found = nullptr;
        }
    }
    if (pending != nullptr)
    {
        RegisterObject(pending);
        pending->AwakeAfterLoad(0);
        return pending;
    }
    Object* object = ProduceFromFile(id, kObjectCreateNormal);
    if (object != nullptr)
        object->AwakeAfterLoad(0);
    return object;
}

Object* PersistentStore::InstanceIDToObjectThreadSafe(InstanceID id)
{
    Mutex::AutoLock integration(m_IntegrationLock);
    LockObjectRegistry();
    Object* object = nullptr;
    if (const ObjectRegistry* registry = GetObjectRegistry())
        object = registry->Find(id);
    if (object == nullptr)
    {
        Object** found = m_Impl->pending.Find(id);
        object = found != nullptr ? *found : nullptr;
    }
    if (object == nullptr && id > 0)
    {
        // Produced for the main thread to take over; awoken there.
        object = ProduceFromFile(id, kObjectCreateDeferRegistration);
        if (object != nullptr)
            m_Impl->pending.Insert(id, object) = object;
    }
    UnlockObjectRegistry();
    return object;
}

Object* PersistentStore::FindPendingObject(InstanceID id)
{
    Mutex::AutoLock lock(m_IntegrationLock);
    Object** found = m_Impl->pending.Find(id);
    return found != nullptr ? *found : nullptr;
}

bool PersistentStore::IsObjectAvailable(InstanceID id)
{
    Mutex::AutoLock lock(m_StoreLock);
    FileLocalKey key;
    if (!m_Impl->Lookup(id, key))
        return false;
    SerializedObjectSource* source = m_Impl->files[static_cast<size_t>(key.file)]->source;
    int32_t classID = 0;
    if (source == nullptr || !source->GetObjectClassID(key.local, classID))
        return false;
    const TypeRecord* type = FindTypeByPersistentTypeID(classID);
    return type == nullptr || type->isAbstract == 0;
}

void PersistentStore::MakeObjectUnpersistent(InstanceID id, int32_t mode)
{
    Object* object = nullptr;
    if (const ObjectRegistry* registry = GetObjectRegistry())
        object = registry->Find(id);
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_StoreLock);
    FileLocalKey key;
    if (m_Impl->Lookup(id, key))
    {
        if (mode == 1)
            m_Impl->files[static_cast<size_t>(key.file)]->destroyed.push_back(key.local);
        // The map keeps no erase: a forgotten pair maps to 0 and back to no file.
        m_Impl->byPair.Insert(key, 0) = 0;
        m_Impl->byID.Insert(id, key) = FileLocalKey{-1, 0};
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentStore::InstanceIDToFileIDAndPathID(InstanceID id, FileIDAndPathID& out)
{
    out = FileIDAndPathID{};
    Mutex::AutoLock lock(m_StoreLock);
    FileLocalKey key;
    if (id == 0 || !m_Impl->Lookup(id, key))
        return;
    out.pathID = key.local;
    if (key.file == m_ActiveFile)
        return;
    if (m_ActiveFile < 0 || static_cast<size_t>(m_ActiveFile) >= m_Impl->files.size())
    {
        out = FileIDAndPathID{};
        return;
    }
    dynamic_array<int32_t>& externals = m_Impl->files[static_cast<size_t>(m_ActiveFile)]->externals;
    for (size_t i = 0; i < externals.size(); ++i)
    {
        if (externals[i] == key.file)
        {
            out.fileID = static_cast<int32_t>(i + 1);
            return;
        }
    }
    externals.push_back(key.file);
    out.fileID = static_cast<int32_t>(externals.size());
}

void PersistentStore::FileIDAndPathIDToInstanceID(const FileIDAndPathID& pair, InstanceID& out)
{
    out = 0;
    if (pair.pathID == 0)
        return;
    int32_t file = -1;
    {
        Mutex::AutoLock lock(m_StoreLock);
        if (m_ActiveFile < 0 || static_cast<size_t>(m_ActiveFile) >= m_Impl->files.size())
            return;
        const StoredFile& active = *m_Impl->files[static_cast<size_t>(m_ActiveFile)];
        if (pair.fileID == 0)
            file = m_ActiveFile;
        else if (pair.fileID > 0 && static_cast<size_t>(pair.fileID) <= active.externals.size())
            file = active.externals[static_cast<size_t>(pair.fileID - 1)];
        else
            return;
    }
    const char* path = nullptr;
    {
        Mutex::AutoLock lock(m_StoreLock);
        path = m_Impl->files[static_cast<size_t>(file)]->path.c_str();
    }
    out = GetInstanceIDForFileAndLocalID(path, pair.pathID);
}

int32_t PersistentStore::GetDestroyedObjectCount(int32_t fileIndex)
{
    Mutex::AutoLock lock(m_StoreLock);
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Impl->files.size())
        return 0;
    return static_cast<int32_t>(m_Impl->files[static_cast<size_t>(fileIndex)]->destroyed.size());
}

PersistentStore* GetPersistentStore()
{
    return g_PersistentStore;
}

void CreatePersistentStore()
{
    if (g_PersistentStore == nullptr)
        g_PersistentStore = new (kMemSerialization, 16, __FILE__, __LINE__) PersistentStore;
}

void DestroyPersistentStore()
{
    DeleteLabelled(g_PersistentStore, kMemSerialization);
    g_PersistentStore = nullptr;
}
