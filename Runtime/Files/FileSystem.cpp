#include "Runtime/Files/FileSystem.h"

#include <cstring>
#include <new>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemHandler.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
void CopyBounded(char* target, const EngineString& text)
{
    const size_t length = text.size() < kMaxEnginePathLength ? text.size() : kMaxEnginePathLength;
    std::memcpy(target, text.c_str(), length);
    target[length] = '\0';
}

alignas(FileSystem) unsigned char g_FileSystemStorage[sizeof(FileSystem)];
FileSystem* g_FileSystem = nullptr;
} // namespace

bool AppendEnumerationEntry(FileEntryInfoList& result, const char* path, bool isDirectory)
{
    const uint64_t chunk = result.count / kEnumerationChunkSize;
    const uint64_t slot = result.count % kEnumerationChunkSize;
    if (slot == 0)
    {
        void* array = ReallocateMemory(result.chunks, sizeof(FileEntryInfo*) * static_cast<size_t>(chunk + 1),
                                       alignof(FileEntryInfo*), kMemDynamicArray);
        if (array == nullptr)
            return false;
        result.chunks = static_cast<FileEntryInfo**>(array);
        void* block = AllocateMemory(sizeof(FileEntryInfo) * kEnumerationChunkSize, 16, kMemDynamicArray);
        if (block == nullptr)
            return false;
        result.chunks[chunk] = static_cast<FileEntryInfo*>(block);
    }
    FileEntryInfo& info = result.chunks[chunk][slot];
    const size_t length = std::strlen(path);
    const size_t kept = length < kMaxEnginePathLength ? length : kMaxEnginePathLength;
    std::memcpy(info.path, path, kept);
    info.path[kept] = '\0';
    info.isDirectory = isDirectory;
    ++result.count;
    return true;
}

void FreeEnumerationResult(FileEntryInfoList& result)
{
    const uint64_t chunks = (result.count + kEnumerationChunkSize - 1) / kEnumerationChunkSize;
    for (uint64_t i = 0; i < chunks; ++i)
        FreeMemory(result.chunks[i], kMemDynamicArray);
    FreeMemory(result.chunks, kMemDynamicArray);
    result.chunks = nullptr;
    result.count = 0;
}

FileSystem::FileSystem()
    : m_Mounted(kMemFile), m_Default(nullptr), m_Local(nullptr), m_CurrentDirectory{}, m_ApplicationPath{}
{
    m_Local = new (kMemFile, 16, "", __LINE__) LocalFileSystemHandler();
    m_Default = m_Local;
}

FileSystem::~FileSystem()
{
    DeleteLabelled(m_Local, kMemFile);
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    m_HandlersLock.WriteLock();
    bool mounted = false;
    for (size_t i = 0; i < m_Mounted.size() && !mounted; ++i)
        mounted = m_Mounted[i] == handler;
    const bool added = !mounted && m_Mounted.push_back(handler);
    m_HandlersLock.WriteUnlock();
    return added;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    m_HandlersLock.WriteLock();
    bool removed = false;
    for (size_t i = 0; i < m_Mounted.size() && !removed; ++i)
    {
        if (m_Mounted[i] != handler)
            continue;
        // Keep the others in mount order: lookups ask the newest first.
        for (size_t k = i + 1; k < m_Mounted.size(); ++k)
            m_Mounted[k - 1] = m_Mounted[k];
        m_Mounted.pop_back();
        removed = true;
    }
    m_HandlersLock.WriteUnlock();
    return removed;
}

FileSystemHandler* FileSystem::FindHandler(const EngineString& path)
{
    m_HandlersLock.ReadLock();
    FileSystemHandler* found = m_Default;
    for (size_t i = m_Mounted.size(); i > 0; --i)
    {
        if (m_Mounted[i - 1]->OwnsPath(path))
        {
            found = m_Mounted[i - 1];
            break;
        }
    }
    m_HandlersLock.ReadUnlock();
    return found;
}

FileSystemHandler* FileSystem::GetDefaultHandler()
{
    m_HandlersLock.ReadLock();
    FileSystemHandler* handler = m_Default;
    m_HandlersLock.ReadUnlock();
    return handler;
}

EngineString FileSystem::ToAbsolutePath(const EngineString& path)
{
    m_HandlersLock.ReadLock();
    for (size_t i = m_Mounted.size(); i > 0; --i)
    {
        FileSystemHandler* handler = m_Mounted[i - 1];
        if (handler->IsAbsolutePath(path))
        {
            m_HandlersLock.ReadUnlock();
            return path;
        }
        if (handler->ResolvesRelativePaths())
        {
            EngineString absolute = handler->ToAbsolutePath(path);
            m_HandlersLock.ReadUnlock();
            return absolute;
        }
    }
    m_HandlersLock.ReadUnlock();
    return m_Local->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const EngineString& path)
{
    m_HandlersLock.ReadLock();
    bool absolute = false;
    for (size_t i = m_Mounted.size(); i > 0 && !absolute; --i)
        absolute = m_Mounted[i - 1]->IsAbsolutePath(path);
    m_HandlersLock.ReadUnlock();
    return absolute || m_Local->IsAbsolutePath(path);
}

bool FileSystem::Delete(const EngineString& path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const EngineString& path, FileEntryInfoList& result, bool recursive, int32_t options)
{
    FileSystemEntry entry(path);
    if (entry.GetHandler() == nullptr)
        return false;
    return entry.GetHandler()->Enumerate(entry, result, recursive, options);
}

bool FileSystem::GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes)
{
    return m_Local->GetAvailableDiskSpace(path, bytes);
}

bool FileSystem::MountPlayerDataArchive(const EngineString& mountPoint, const EngineString& archivePath)
{
    (void)mountPoint;
    const FileSystemEntry archive(archivePath);
    if (archive.GetHandler() == nullptr || !archive.Exists())
        return false;
    LogPrintf("Loading player data from %s", archivePath.c_str());
    // No archive handler is built into this player yet: the loose data
    // folder stays the only source and the default handler stays "Local".
    LogPrintf("Failed to install Player data archive: %s!", archivePath.c_str());
    return false;
}

EngineString FileSystem::GetCurrentDirectory()
{
    Mutex::AutoLock lock(m_Lock);
    return EngineString(m_CurrentDirectory, std::strlen(m_CurrentDirectory), kMemString);
}

EngineString FileSystem::SetCurrentDirectory(const EngineString& path)
{
    Mutex::AutoLock lock(m_Lock);
    EngineString previous(m_CurrentDirectory, std::strlen(m_CurrentDirectory), kMemString);
    CopyBounded(m_CurrentDirectory, path);
    return previous;
}

void FileSystem::SetApplicationPath(const EngineString& path)
{
    Mutex::AutoLock lock(m_Lock);
    CopyBounded(m_ApplicationPath, path);
}

EngineString FileSystem::GetApplicationPath()
{
    Mutex::AutoLock lock(m_Lock);
    return EngineString(m_ApplicationPath, std::strlen(m_ApplicationPath), kMemString);
}

EngineString FileSystem::GetLastErrorText()
{
    return m_Local->GetLastErrorText();
}

FileSystem& GetFileSystem()
{
    // Lives until the process ends: file questions may come from static
    // destructors and exit handlers.
    if (g_FileSystem == nullptr)
        g_FileSystem = new (g_FileSystemStorage) FileSystem();
    return *g_FileSystem;
}
