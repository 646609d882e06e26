#include "Runtime/Files/FileSystem.h"

#include <cstring>
#include <new>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemHandler.h"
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

bool AppendEnumerationEntry(FileEnumerationResult& result, const char* path, bool isDirectory)
{
    const int32_t chunk = result.count / kEnumerationChunkSize;
    const int32_t slot = result.count % kEnumerationChunkSize;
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

void FreeEnumerationResult(FileEnumerationResult& result)
{
    const int32_t chunks = (result.count + kEnumerationChunkSize - 1) / kEnumerationChunkSize;
    for (int32_t i = 0; i < chunks; ++i)
        FreeMemory(result.chunks[i], kMemDynamicArray);
    FreeMemory(result.chunks, kMemDynamicArray);
    result.chunks = nullptr;
    result.count = 0;
}

FileSystem::FileSystem() : m_Mounted{}, m_MountedCount(0), m_Local(nullptr), m_CurrentDirectory{}, m_ApplicationPath{}
{
    m_Local = new (kMemFile, 16, "", __LINE__) LocalFileSystemHandler();
}

FileSystem::~FileSystem()
{
    DeleteLabelled(m_Local, kMemFile);
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_MountedCount == kMaxMountedHandlers)
        return false;
    m_Mounted[m_MountedCount++] = handler;
    return true;
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    Mutex::AutoLock lock(m_Lock);
    for (int i = 0; i < m_MountedCount; ++i)
    {
        if (m_Mounted[i] != handler)
            continue;
        for (int k = i + 1; k < m_MountedCount; ++k)
            m_Mounted[k - 1] = m_Mounted[k];
        --m_MountedCount;
        return;
    }
}

FileSystemHandler* FileSystem::FindHandler(const EngineString& path)
{
    Mutex::AutoLock lock(m_Lock);
    for (int i = m_MountedCount - 1; i >= 0; --i)
        if (m_Mounted[i]->ClaimsPath(path))
            return m_Mounted[i];
    if (m_Local != nullptr && m_Local->ClaimsPath(path))
        return m_Local;
    return nullptr;
}

EngineString FileSystem::ResolvePath(const EngineString& path)
{
    Mutex::AutoLock lock(m_Lock);
    for (int i = m_MountedCount - 1; i >= 0; --i)
    {
        if (m_Mounted[i]->IsAbsolutePath(path))
            return path;
        if (m_Mounted[i]->ClaimsPath(path))
            return m_Mounted[i]->ToAbsolutePath(path);
    }
    return m_Local->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const EngineString& path)
{
    Mutex::AutoLock lock(m_Lock);
    for (int i = m_MountedCount - 1; i >= 0; --i)
        if (m_Mounted[i]->IsAbsolutePath(path))
            return true;
    return m_Local->IsAbsolutePath(path);
}

bool FileSystem::DeletePath(const EngineString& path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const EngineString& path, FileEnumerationResult& result, bool recursive, int32_t options)
{
    FileSystemEntry entry(path);
    if (entry.GetHandler() == nullptr)
        return false;
    return entry.GetHandler()->Enumerate(entry, result, recursive, options);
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
