// Opening serialized files on demand, path redirects, external streams,
// unloading, destroyed objects and the queries about objects in files.
#include <algorithm>
#include <new>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/InstanceIDRemapper.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/PersistentStore/SortedPairArray.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Runtime/Serialization/TransferVisitor.h"

namespace
{
constexpr int32_t kExternalStreamFlag = 0;
constexpr int32_t kResourceImageKinds = SerializedObjectFile::kResourceImageCount;

bool IsBuiltinResourcesName(const EngineString& path)
{
    return CompareNoCase(path.c_str(), kBuiltinResourcesName) == 0 ||
           CompareNoCase(path.c_str(), kBuiltinEditorResourcesName) == 0;
}

void LoadResourceImages(const EngineString& resolved, ResourceImage* (&images)[kResourceImageKinds])
{
    static const char* const kExtensions[] = {"resG", "res"};
    for (int i = 0; i < kResourceImageKinds; ++i)
        images[i] = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        const EngineString companion = AppendPathExtension(resolved, EngineString(kExtensions[i]));
        if (IsRegularSerializedFile(companion))
            images[i] = LoadResourceImage(companion);
    }
}

} // namespace

bool PersistentStore::IsDestroyed(const FileSlot& slot, int64_t localID) const
{
    if (slot.destroyedLocalIDs == nullptr)
        return false;
    return std::find(slot.destroyedLocalIDs->begin(), slot.destroyedLocalIDs->end(), localID) !=
           slot.destroyedLocalIDs->end();
}

FileSlot* PersistentStore::GetFileSlot(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_FileSlots.size())
        return nullptr;
    if (m_FileSlots[static_cast<size_t>(index)].file != nullptr)
        return &m_FileSlots[static_cast<size_t>(index)];
    const EngineString path = FileIndexToPath(index);
    if (path.empty())
        return &m_FileSlots[static_cast<size_t>(index)];
    const EngineString resolved = ResolveRedirectedPath(path);
    if (!FileExists(resolved))
        return &m_FileSlots[static_cast<size_t>(index)];
    // A device or FIFO would block the read or stream endless bytes.
    if (!IsRegularSerializedFile(resolved))
    {
        m_FileSlots[static_cast<size_t>(index)].openResult = kSerializedFileInvalid;
        return &m_FileSlots[static_cast<size_t>(index)];
    }
    const int32_t options = IsBuiltinResourcesName(path) ? static_cast<int32_t>(kLoadingBuiltinResources) : 0;
    SerializedObjectFile* file = NewSerializedObjectFile();
    ResourceImage* images[kResourceImageKinds];
    LoadResourceImages(resolved, images);
    const int32_t result = file->InitializeRead(resolved, images, kFileCacheBlockSize, false, options, 0, -1);
    m_FileSlots[static_cast<size_t>(index)].openResult = result;
    if (result != kSerializedFileOpened)
    {
        ReleaseSerializedObjectFile(file);
        return &m_FileSlots[static_cast<size_t>(index)];
    }
    m_FileSlots[static_cast<size_t>(index)].file = file;
    // Registering names new files, which may move the slot array.
    RegisterFileExternals(index);
    return &m_FileSlots[static_cast<size_t>(index)];
}

void PersistentStore::RegisterFileExternals(int32_t index)
{
    SerializedObjectFile* file = m_FileSlots[static_cast<size_t>(index)].file;
    const size_t count = file->GetExternalCount();
    for (size_t n = 1; n <= count; ++n)
    {
        const int32_t global = ExternalReferenceToFileIndex(file->GetExternal(n - 1), true);
        if (global < 0)
            continue;
        m_WriteFileIDs[static_cast<size_t>(index)]->Set(global, static_cast<int32_t>(n));
        m_ReadFileIDs[static_cast<size_t>(index)]->Set(static_cast<int32_t>(n), global);
    }
    m_WriteFileIDs[static_cast<size_t>(index)]->Set(index, 0);
    m_ReadFileIDs[static_cast<size_t>(index)]->Set(0, index);
}

SerializedObjectFile* PersistentStore::GetSerializedFile(const EngineString& path)
{
    FileSlot* slot = GetFileSlot(PathToFileIndex(path, true));
    return slot != nullptr ? slot->file : nullptr;
}

SerializedObjectFile* PersistentStore::GetSerializedFileOfIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    FileSlot* slot = GetFileSlot(index);
    return slot != nullptr ? slot->file : nullptr;
}

FileSlot* PersistentStore::GetFileSlotOfPath(const EngineString& path)
{
    const int32_t index = PathToFileIndex(path, true);
    return index == -1 ? nullptr : GetFileSlot(index);
}

SerializedObjectFile* PersistentStore::GetFileHoldingObject(int32_t index, int64_t localID)
{
    if (index == -1)
        return nullptr;
    FileSlot* slot = GetFileSlot(index);
    if (slot == nullptr || slot->file == nullptr || !slot->file->HasObject(localID) || IsDestroyed(*slot, localID))
        return nullptr;
    return slot->file;
}

bool PersistentStore::IsFileLoaded(const EngineString& path)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, false);
    return index != -1 && m_FileSlots[static_cast<size_t>(index)].file != nullptr;
}

bool PersistentStore::RedirectNameLess::operator()(const EngineString& a, const EngineString& b) const
{
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
}

EngineString PersistentStore::ResolveRedirectedPath(const EngineString& path)
{
    const auto found = m_Redirects.find(path);
    if (found != m_Redirects.end())
        return EngineString(found->second.c_str(), found->second.size(), found->second.GetMemoryLabel());
    return ResolveSerializedFilePath(path);
}

void PersistentStore::SetPathRedirect(const EngineString& from, const EngineString& to)
{
    Mutex::AutoLock lock(m_StoreLock);
    if (to.empty())
    {
        m_Redirects.erase(from);
        return;
    }
    // A second redirect for a name is ignored.
    m_Redirects.emplace(EngineString(from.c_str(), from.size(), kMemSerialization),
                        EngineString(to.c_str(), to.size(), kMemSerialization));
}

EngineString PersistentStore::GetLoadErrorMessage(const EngineString& path)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, true);
    FileSlot* slot = index == -1 ? nullptr : GetFileSlot(index);
    if (slot == nullptr || slot->openResult == kSerializedFileInvalid)
        return PrintfToString("Unknown error occurred while loading '%s'.", path.c_str());
    if (slot->openResult == kSerializedFileNewerFormat)
        return PrintfToString("Failed to load '%s' because its serialized file version is higher than what this "
                              "version of Orvix supports.",
                              path.c_str());
    return EngineString(kMemString);
}

bool PersistentStore::LoadExternalStream(const EngineString& path, const EngineString& realPath, int32_t options,
                                         int32_t dataOffset, int32_t dataEnd)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, true);
    if (index == -1)
        return false;
    if (m_FileSlots[static_cast<size_t>(index)].file != nullptr)
    {
        LogMessage("Tryng to load a stream which is already loaded.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
    if (!FileExists(realPath))
        return false;
    if (!IsRegularSerializedFile(realPath))
    {
        m_FileSlots[static_cast<size_t>(index)].openResult = kSerializedFileInvalid;
        return false;
    }
    SerializedObjectFile* file = NewSerializedObjectFile();
    const int32_t result = file->InitializeRead(realPath, nullptr, kFileCacheBlockSize, false, options,
                                                static_cast<uint32_t>(dataOffset < 0 ? 0 : dataOffset), dataEnd);
    m_FileSlots[static_cast<size_t>(index)].openResult = result;
    if (result != kSerializedFileOpened)
    {
        ReleaseSerializedObjectFile(file);
        return false;
    }
    file->SetStoreFlag(kExternalStreamFlag, true);
    m_FileSlots[static_cast<size_t>(index)].file = file;
    RegisterFileExternals(index);
    Mutex::AutoLock streamLock(m_StreamLock);
    m_StreamPaths.insert(EngineString(path.c_str(), path.size(), kMemSerialization));
    return true;
}

bool PersistentStore::IsExternalStream(const EngineString& path)
{
    Mutex::AutoLock streamLock(m_StreamLock);
    return m_StreamPaths.find(path) != m_StreamPaths.end();
}

void PersistentStore::CloseSlot(int32_t index, bool freeDestroyed)
{
    FileSlot& slot = m_FileSlots[static_cast<size_t>(index)];
    if (freeDestroyed && slot.destroyedLocalIDs != nullptr)
    {
        DeleteLabelled(slot.destroyedLocalIDs, kMemSerialization);
        slot.destroyedLocalIDs = nullptr;
    }
    ReleaseSerializedObjectFile(slot.file);
    slot.file = nullptr;
    EmptyFileIDTables(index);
}

void PersistentStore::UnloadFile(const EngineString& path, bool forgetDestroyed)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, false);
    if (index == -1 || m_FileSlots[static_cast<size_t>(index)].file == nullptr)
        return;
    CloseSlot(index, forgetDestroyed);
    Mutex::AutoLock streamLock(m_StreamLock);
    m_StreamPaths.erase(path);
}

void PersistentStore::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_StoreLock);
    int32_t closed = 0;
    int32_t kept = 0;
    for (size_t i = 0; i < m_FileSlots.size(); ++i)
    {
        FileSlot& slot = m_FileSlots[i];
        if (slot.file == nullptr)
            continue;
        const bool hasDestroyed = slot.destroyedLocalIDs != nullptr && !slot.destroyedLocalIDs->empty();
        if (slot.file->GetStoreFlag(0) || slot.file->GetStoreFlag(1) || hasDestroyed)
        {
            ++kept;
            continue;
        }
        CloseSlot(static_cast<int32_t>(i), true);
        ++closed;
    }
    LogPrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

void PersistentStore::CloseAllFiles()
{
    Mutex::AutoLock lock(m_StoreLock);
    for (size_t i = 0; i < m_FileSlots.size(); ++i)
    {
        if (m_FileSlots[i].file != nullptr)
            CloseSlot(static_cast<int32_t>(i), false);
    }
}

void PersistentStore::ObjectNoLongerPersistent(int32_t id, bool destroyed)
{
    LockObjectRegistry();
    const ObjectRegistry* registry = GetObjectRegistry();
    Object* object = registry != nullptr ? registry->Find(id) : nullptr;
    UnlockObjectRegistry();
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_StoreLock);
    FileObjectKey key;
    if (destroyed && m_Remapper->InstanceIDToFileObjectKey(id, key))
    {
        FileSlot* slot = GetFileSlot(key.serializedFileIndex);
        if (slot != nullptr && slot->file != nullptr)
        {
            if (slot->destroyedLocalIDs == nullptr)
                slot->destroyedLocalIDs =
                    new (kMemSerialization, 8, __FILE__, __LINE__) dynamic_array<int64_t>(kMemSerialization);
            slot->destroyedLocalIDs->push_back(key.localIdentifier);
        }
    }
    m_Remapper->RemoveInstanceID(id);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

const TypeRecord* PersistentStore::GetTypeOfObjectInFile(const EngineString& path, int64_t localID)
{
    Mutex::AutoLock lock(m_StoreLock);
    SerializedObjectFile* file = GetSerializedFile(path);
    return file != nullptr ? file->GetTypeRecordOf(localID) : nullptr;
}

const TypeRecord* PersistentStore::RecordedTypeOf(int32_t id)
{
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return nullptr;
    SerializedObjectFile* file = GetSerializedFileOfIndex(key.serializedFileIndex);
    return file != nullptr ? file->GetTypeRecordOf(key.localIdentifier) : nullptr;
}

const TypeRecord* PersistentStore::GetTypeOfInstanceID(int32_t id)
{
    Mutex::AutoLock lock(m_StoreLock);
    return RecordedTypeOf(id);
}

void PersistentStore::GetTypesOfInstanceIDs(const dynamic_array<int32_t>& ids, dynamic_array<const TypeRecord*>& types)
{
    Mutex::AutoLock lock(m_StoreLock);
    for (int32_t id : ids)
        types.push_back(RecordedTypeOf(id));
}

void PersistentStore::GetTypesAndKeysOfInstanceIDs(const dynamic_array<int32_t>& ids,
                                                   dynamic_array<const TypeRecord*>& types,
                                                   dynamic_array<FileObjectKey>& keys)
{
    Mutex::AutoLock lock(m_StoreLock);
    for (int32_t id : ids)
    {
        FileObjectKey key;
        m_Remapper->InstanceIDToFileObjectKey(id, key);
        keys.push_back(key);
        types.push_back(RecordedTypeOf(id));
    }
}

const TypeRecord* PersistentStore::GetTypeOfInstanceIDIfProducible(int32_t id)
{
    if (id == 0)
        return nullptr;
    LockObjectRegistry();
    const ObjectRegistry* registry = GetObjectRegistry();
    Object* object = registry != nullptr ? registry->Find(id) : nullptr;
    const TypeRecord* live = object != nullptr ? object->GetType() : nullptr;
    UnlockObjectRegistry();
    if (object != nullptr)
        return live;
    Mutex::AutoLock lock(m_StoreLock);
    const TypeRecord* type = RecordedTypeOf(id);
    return type != nullptr && type->factory != nullptr ? type : nullptr;
}

bool PersistentStore::IsObjectLoadableFromDisk(int32_t id)
{
    Mutex::AutoLock lock(m_StoreLock);
    FileObjectKey key;
    if (!m_Remapper->InstanceIDToFileObjectKey(id, key))
        return false;
    SerializedObjectFile* file = GetFileHoldingObject(key.serializedFileIndex, key.localIdentifier);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetTypeRecordOf(key.localIdentifier);
    return type == nullptr || type->isAbstract == 0;
}

bool PersistentStore::HasObjectOnDisk(const FileObjectKey& key)
{
    Mutex::AutoLock lock(m_StoreLock);
    if (m_Remapper->FindInstanceID(key) != 0)
        return true;
    SerializedObjectFile* file = GetSerializedFileOfIndex(key.serializedFileIndex);
    return file != nullptr && file->HasObject(key.localIdentifier);
}

void PersistentStore::GetFileObjectLocalIDs(const EngineString& path, dynamic_array<int64_t>& out)
{
    Mutex::AutoLock lock(m_StoreLock);
    const int32_t index = PathToFileIndex(path, true);
    FileSlot* slot = index == -1 ? nullptr : GetFileSlot(index);
    if (slot == nullptr || slot->file == nullptr)
        return;
    const size_t first = out.size();
    slot->file->GetAllLocalIdentifiers(out);
    if (slot->destroyedLocalIDs == nullptr)
        return;
    size_t kept = first;
    for (size_t i = first; i < out.size(); ++i)
    {
        if (!IsDestroyed(*slot, out[i]))
            out[kept++] = out[i];
    }
    while (out.size() > kept)
        out.pop_back();
}

void PersistentStore::GetFileObjectsAndTypes(const EngineString& path, dynamic_array<int64_t>& localIDs,
                                             dynamic_array<const TypeRecord*>& types)
{
    Mutex::AutoLock lock(m_StoreLock);
    const size_t first = localIDs.size();
    GetFileObjectLocalIDs(path, localIDs);
    SerializedObjectFile* file = GetSerializedFile(path);
    for (size_t i = first; i < localIDs.size(); ++i)
        types.push_back(file != nullptr ? file->GetTypeRecordOf(localIDs[i]) : nullptr);
}

void PersistentStore::CollectAllInstanceIDsOfFile(const EngineString& path, std::set<int32_t>& out)
{
    Mutex::AutoLock lock(m_StoreLock);
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    GetFileObjectLocalIDs(path, localIDs);
    const int32_t index = PathToFileIndex(path, true);
    for (int64_t localID : localIDs)
    {
        FileObjectKey key;
        key.serializedFileIndex = index;
        key.localIdentifier = localID;
        const int32_t id = m_Remapper->FileObjectKeyToInstanceID(key);
        if (id != 0)
            out.insert(id);
    }
    if (index != -1)
        m_Remapper->CollectLiveInstanceIDsOfFile(index, out);
}

void PersistentStore::CollectAllInstanceIDsOfFile(const EngineString& path, dynamic_array<int32_t>& out)
{
    std::set<int32_t> ids;
    CollectAllInstanceIDsOfFile(path, ids);
    for (int32_t id : ids)
        out.push_back(id);
}

size_t PersistentStore::CountAllInstanceIDsOfFile(const EngineString& path)
{
    std::set<int32_t> ids;
    CollectAllInstanceIDsOfFile(path, ids);
    return ids.size();
}
