#include "Runtime/Files/FileSystem.h"

#include <cstring>
#include <new>

#include "Runtime/Files/ChainFileSystemBackend.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Files/MemoryFileSystemBackend.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
FileSystem* g_FileSystem = nullptr;
// Filled once at static initialisation.
PlayerDataArchiveHooks g_PlayerDataArchiveHooks = {nullptr, nullptr};
char g_CurrentDirectory[kEnginePathBufferSize] = {};
char g_ApplicationPath[kEnginePathBufferSize] = {};

void CopyBounded(char* target, const EngineString& text)
{
    const size_t length = text.size() < kMaxEnginePathLength ? text.size() : kMaxEnginePathLength;
    std::memcpy(target, text.c_str(), length);
    target[length] = '\0';
}
} // namespace

void CreateFileSystem()
{
    if (g_FileSystem != nullptr)
        return;
    g_FileSystem = new (kMemFile, alignof(FileSystem), "", __LINE__) FileSystem(kMemFile);
}

void DestroyFileSystem()
{
    FileSystem* fileSystem = g_FileSystem;
    g_FileSystem = nullptr;
    DeleteLabelled(fileSystem, kMemFile);
}

void SetPlayerDataArchiveHooks(const PlayerDataArchiveHooks& hooks)
{
    g_PlayerDataArchiveHooks = hooks;
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}

bool FileSystemExists()
{
    return g_FileSystem != nullptr;
}

FileSystem::FileSystem(MemoryLabel label)
    : m_Label(label), m_Mounted(label), m_Default(nullptr), m_Local(nullptr), m_Memory(nullptr),
      m_PlayerDataArchive(nullptr), m_Chain(nullptr), m_MemoryMountCount(0)
{
    m_Local = new (label, alignof(LocalFileSystemBackend), "", __LINE__) LocalFileSystemBackend(label);
    m_Default = m_Local;
    // Mounted only while acquired.
    m_Memory = new (label, alignof(MemoryFileSystemBackend), "", __LINE__) MemoryFileSystemBackend("mem:/");
}

FileSystem::~FileSystem()
{
    // The archive handler before the chain; the local handler, which its
    // readers read through, last. Mounted handlers are not ours.
    DeleteLabelled(m_PlayerDataArchive, m_Label);
    m_PlayerDataArchive = nullptr;
    DeleteLabelled(m_Chain, m_Label);
    m_Chain = nullptr;
    DeleteLabelled(m_Memory, m_Label);
    m_Memory = nullptr;
    m_Default = nullptr;
    DeleteLabelled(m_Local, m_Label);
    m_Local = nullptr;
}

bool FileSystem::Mount(FileSystemBackend* handler)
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

bool FileSystem::Unmount(FileSystemBackend* handler)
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

FileSystemBackend* FileSystem::FindHandler(const char* path)
{
    if (path == nullptr)
        path = "";
    m_HandlersLock.ReadLock();
    FileSystemBackend* found = m_Default;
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

FileSystemBackend* FileSystem::GetDefaultHandler()
{
    m_HandlersLock.ReadLock();
    FileSystemBackend* handler = m_Default;
    m_HandlersLock.ReadUnlock();
    return handler;
}

FileSystemBackend* FileSystem::AcquireMemoryFileSystem()
{
    // Always this mutex before the writer lock that Mount takes.
    Mutex::AutoLock lock(m_MemoryMountMutex);
    if (m_MemoryMountCount++ <= 0 && m_Memory != nullptr)
        Mount(m_Memory);
    return m_Memory;
}

void FileSystem::ReleaseMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    if (m_MemoryMountCount-- == 1 && m_Memory != nullptr)
        Unmount(m_Memory);
}

void FileSystem::SetMemoryBackend(FileSystemBackend* handler)
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    if (m_Memory != nullptr)
    {
        Unmount(m_Memory);
        DeleteLabelled(m_Memory, m_Label);
    }
    m_Memory = handler;
    if (m_Memory != nullptr && m_MemoryMountCount > 0)
        Mount(m_Memory);
}

EngineString FileSystem::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    m_HandlersLock.ReadLock();
    for (size_t i = m_Mounted.size(); i > 0; --i)
    {
        FileSystemBackend* handler = m_Mounted[i - 1];
        if (handler->IsAbsolutePath(path))
        {
            m_HandlersLock.ReadUnlock();
            return EngineString(path);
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

bool FileSystem::IsAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    m_HandlersLock.ReadLock();
    bool absolute = false;
    for (size_t i = m_Mounted.size(); i > 0 && !absolute; --i)
        absolute = m_Mounted[i - 1]->IsAbsolutePath(path);
    m_HandlersLock.ReadUnlock();
    return absolute || m_Local->IsAbsolutePath(path);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    const FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& out, bool recursive, uint32_t filter)
{
    FileSystemBackend* handler = FindHandler(path);
    // The caller's text as given: no separator conversion, no case correction.
    FileSystemEntry entry;
    entry.SetHandler(handler);
    entry.SetAccessor(handler);
    entry.SetBoundPath(path != nullptr ? path : "");
    uint64_t context = 0;
    const bool listed = handler->Enumerate(entry, out, recursive, &context, filter);
    return listed;
}

bool FileSystem::MountPlayerDataArchive(const EngineString& mountPoint, const EngineString& archivePath)
{
    {
        const FileSystemEntry archive(archivePath);
        if (archive.GetHandler() == nullptr || !archive.Exists())
            return false;
    }
    LogPrintf("Loading player data from %s", archivePath.c_str());
    m_HandlersLock.WriteLock();
    {
        if (m_PlayerDataArchive == nullptr && g_PlayerDataArchiveHooks.createHandler != nullptr)
        {
            FileSystemBackend* archiveHandler = g_PlayerDataArchiveHooks.createHandler(m_Label, mountPoint.c_str());
            ChainFileSystemBackend* chain =
                archiveHandler != nullptr
                    ? new (m_Label, alignof(ChainFileSystemBackend), "", __LINE__) ChainFileSystemBackend()
                    : nullptr;
            if (chain != nullptr)
            {
                chain->AddHandler(m_Local);
                chain->AddHandler(archiveHandler);
                m_PlayerDataArchive = archiveHandler;
                m_Chain = chain;
                m_Default = chain;
            }
            else
                DeleteLabelled(archiveHandler, m_Label);
        }
    }
    m_HandlersLock.WriteUnlock();
    const bool mounted = m_PlayerDataArchive != nullptr && g_PlayerDataArchiveHooks.mountArchiveFile != nullptr &&
                         g_PlayerDataArchiveHooks.mountArchiveFile(m_PlayerDataArchive, archivePath.c_str(), m_Local);
    if (!mounted)
        LogPrintf("Failed to install Player data archive: %s!", archivePath.c_str());
    return mounted;
}

EngineString FileSystem::GetCurrentDirectory()
{
    return EngineString(g_CurrentDirectory, std::strlen(g_CurrentDirectory), kMemString);
}

EngineString FileSystem::SetCurrentDirectory(const EngineString& path)
{
    EngineString previous(g_CurrentDirectory, std::strlen(g_CurrentDirectory), kMemString);
    CopyBounded(g_CurrentDirectory, path);
    return previous;
}

void FileSystem::SetApplicationPath(const EngineString& path)
{
    CopyBounded(g_ApplicationPath, path);
}

EngineString FileSystem::GetApplicationPath()
{
    return EngineString(g_ApplicationPath, std::strlen(g_ApplicationPath), kMemString);
}

EngineString FileSystem::GetApplicationFolder()
{
    return m_Local->GetApplicationFolder();
}

EngineString FileSystem::GetManagedFolder()
{
    return m_Local->GetManagedFolder();
}

EngineString FileSystem::GetDataFolder()
{
    return m_Local->GetDataFolder();
}

EngineString FileSystem::GetExecutablePath()
{
    return m_Local->GetExecutablePath();
}

EngineString FileSystem::GetUserCacheFolder()
{
    return m_Local->GetUserCacheFolder();
}

EngineString FileSystem::GetUserDataFolder()
{
    return m_Local->GetUserDataFolder();
}

EngineString FileSystem::GetUserConfigFolder()
{
    return m_Local->GetUserConfigFolder();
}

EngineString FileSystem::GetLastErrorText()
{
    return m_Local->GetLastErrorText();
}

bool FileSystem::GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes)
{
    return m_Local->GetAvailableDiskSpace(path.c_str(), bytes);
}
