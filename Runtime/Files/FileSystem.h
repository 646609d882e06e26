#pragma once
// The virtual file system: mounted handlers, asked from the last mounted to
// the first, in front of the local handler; the engine's logical current
// directory and the application path.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/ReadWriteLock.h"

class FileSystemHandler;
class LocalFileSystemHandler;

inline constexpr size_t kMaxEnginePathLength = 1039;
inline constexpr int32_t kEnumerationChunkSize = 32;

struct FileEntryInfo
{
    char path[kMaxEnginePathLength + 1];
    bool isDirectory;
};

// count entries in blocks of 32 that never move once made; each block and
// the block array allocated under DynamicArray; FreeEnumerationResult returns them.
struct FileEntryInfoList
{
    uint64_t count = 0;
    FileEntryInfo** chunks = nullptr;

    const FileEntryInfo& operator[](uint64_t index) const
    {
        return chunks[index / kEnumerationChunkSize][index % kEnumerationChunkSize];
    }
};

bool AppendEnumerationEntry(FileEntryInfoList& result, const char* path, bool isDirectory);
void FreeEnumerationResult(FileEntryInfoList& result);

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Mounted handlers are not owned. Mount refuses null and a handler that
    // is already mounted; Unmount answers whether it was mounted.
    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);

    // The handler responsible for a path: the last mounted that owns it,
    // else the default handler (the local one). Never null.
    FileSystemHandler* FindHandler(const EngineString& path);
    LocalFileSystemHandler& GetLocalHandler() { return *m_Local; }

    EngineString ToAbsolutePath(const EngineString& path);
    bool IsAbsolutePath(const EngineString& path);
    bool Delete(const EngineString& path, bool recursive);
    bool Enumerate(const EngineString& path, FileEntryInfoList& result, bool recursive, int32_t options);

    EngineString GetCurrentDirectory();
    EngineString SetCurrentDirectory(const EngineString& path);
    void SetApplicationPath(const EngineString& path);
    EngineString GetApplicationPath();
    EngineString GetLastErrorText();
    bool GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes);

    // Installs the packed player data kept as "data.orvix3d" in the data
    // folder. A missing archive answers false without a message.
    bool MountPlayerDataArchive(const EngineString& mountPoint, const EngineString& archivePath);
    FileSystemHandler* GetDefaultHandler();

private:
    // Readers: lookups and path questions; writers: mounting. Not recursive,
    // so handlers must not mount from inside OwnsPath or ToAbsolutePath.
    ReadWriteLock m_HandlersLock;
    dynamic_array<FileSystemHandler*> m_Mounted;
    FileSystemHandler* m_Default;
    LocalFileSystemHandler* m_Local;
    // Guards the two path texts.
    Mutex m_Lock;
    char m_CurrentDirectory[kMaxEnginePathLength + 1];
    char m_ApplicationPath[kMaxEnginePathLength + 1];
};

// The process's file system, created on first use.
FileSystem& GetFileSystem();
