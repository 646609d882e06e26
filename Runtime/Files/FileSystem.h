#pragma once
// The virtual file system: mounted handlers, asked from the last mounted to
// the first, in front of a default handler (the local one); the process's
// logical current folder and the application path. One instance lives
// between CreateFileSystem and DestroyFileSystem.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/Mutex.h"
#include "Runtime/Threading/ReadWriteLock.h"

class ChainFileSystemBackend;
class FileSystemBackend;
class LocalFileSystemBackend;

// The archive handler lives in a library above this one, which fills these
// at static initialisation; without them no player data archive installs.
struct PlayerDataArchiveHooks
{
    // A handler whose archives are found below the mount point, made with the label.
    FileSystemBackend* (*createHandler)(MemoryLabel label, const char* mountPoint);
    // The archive file itself is read through fileHandler: through the chain
    // it could be a node of its own archive.
    bool (*mountArchiveFile)(FileSystemBackend* handler, const char* archivePath, FileSystemBackend* fileHandler);
};
void SetPlayerDataArchiveHooks(const PlayerDataArchiveHooks& hooks);

class FileSystem
{
public:
    explicit FileSystem(MemoryLabel label);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Mounted handlers are not owned. Mount refuses null and a handler that
    // is already mounted; Unmount answers whether it was mounted.
    bool Mount(FileSystemBackend* handler);
    bool Unmount(FileSystemBackend* handler);

    // The handler responsible for a path: the last mounted that owns it,
    // else the default handler. Never null.
    FileSystemBackend* FindHandler(const char* path);
    FileSystemBackend* GetDefaultHandler();
    LocalFileSystemBackend* GetLocalBackend() { return m_Local; }

    // The memory handler ("mem:/") is mounted while acquired at least once.
    FileSystemBackend* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();
    // The memory handler the file system owns ("mem:/", made with the file
    // system); a replacement destroys the older one (tests use stand-ins).
    void SetMemoryBackend(FileSystemBackend* handler);

    EngineString ToAbsolutePath(const char* path);
    EngineString ToAbsolutePath(const EngineString& path) { return ToAbsolutePath(path.c_str()); }
    bool IsAbsolutePath(const char* path);
    bool IsAbsolutePath(const EngineString& path) { return IsAbsolutePath(path.c_str()); }
    bool Delete(const char* path, bool recursive);
    bool Delete(const EngineString& path, bool recursive) { return Delete(path.c_str(), recursive); }
    // The path is used as given (no separator conversion), cut to 1039 characters.
    bool Enumerate(const char* path, FileEntryInfoList& out, bool recursive, uint32_t filter);
    bool Enumerate(const EngineString& path, FileEntryInfoList& out, bool recursive, uint32_t filter)
    {
        return Enumerate(path.c_str(), out, recursive, filter);
    }

    // The base of relative paths; the process's working folder is never
    // changed. The folder and the application path are process-wide buffers
    // of at most 1039 characters without a lock (start-up and shutdown write
    // them), usable before and after the file system's span.
    static EngineString GetCurrentDirectory();
    // Answers the previous current folder.
    static EngineString SetCurrentDirectory(const EngineString& path);
    static void SetApplicationPath(const EngineString& path);

    // Installs the packed player data kept as "data.orvix3d" in the data
    // folder: an archive handler chained in front of the local one becomes
    // the default handler. A missing archive answers false without a message.
    bool MountPlayerDataArchive(const EngineString& mountPoint, const EngineString& archivePath);

    static EngineString GetApplicationPath();
    // The local handler's own answers.
    EngineString GetApplicationFolder();
    EngineString GetManagedFolder();
    EngineString GetDataFolder();
    EngineString GetExecutablePath();
    EngineString GetUserCacheFolder();
    EngineString GetUserDataFolder();
    EngineString GetUserConfigFolder();
    EngineString GetLastErrorText();
    bool GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes);

private:
    MemoryLabel m_Label;
    // Readers: lookups and path questions; writers: mounting. Not recursive,
    // so handlers must not mount from inside OwnsPath or ToAbsolutePath.
    ReadWriteLock m_HandlersLock;
    dynamic_array<FileSystemBackend*> m_Mounted;
    FileSystemBackend* m_Default;
    LocalFileSystemBackend* m_Local;
    FileSystemBackend* m_Memory;
    // Made by the first MountPlayerDataArchive and kept to the end.
    FileSystemBackend* m_PlayerDataArchive;
    ChainFileSystemBackend* m_Chain;
    // Taken before the writer lock when the count's change mounts or unmounts.
    Mutex m_MemoryMountMutex;
    int32_t m_MemoryMountCount;
};

// Builds the process's file system with the label "File"; the engine core
// does it before the runtime initialisers run.
void CreateFileSystem();
// Destroys it after the runtime clean-ups.
void DestroyFileSystem();
// Null outside the span between the two.
FileSystem* GetFileSystem();
bool FileSystemExists();
