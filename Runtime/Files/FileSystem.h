#pragma once
// The virtual file system: mounted handlers, asked from the last mounted to
// the first, in front of the local handler; the engine's logical current
// directory and the application path.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Threading/Mutex.h"

class FileSystemHandler;
class LocalFileSystemHandler;

inline constexpr size_t kMaxEnginePathLength = 1039;
inline constexpr int32_t kEnumerationChunkSize = 32;

struct FileEntryInfo
{
    char path[kMaxEnginePathLength + 1];
    bool isDirectory;
};

// count entries in chunks of 32, each chunk and the chunk array allocated
// under DynamicArray; FreeEnumerationResult returns them.
struct FileEnumerationResult
{
    int32_t count = 0;
    FileEntryInfo** chunks = nullptr;

    const FileEntryInfo& operator[](int32_t index) const
    {
        return chunks[index / kEnumerationChunkSize][index % kEnumerationChunkSize];
    }
};

bool AppendEnumerationEntry(FileEnumerationResult& result, const char* path, bool isDirectory);
void FreeEnumerationResult(FileEnumerationResult& result);

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Mounted handlers are not owned; at most kMaxMountedHandlers.
    static constexpr int kMaxMountedHandlers = 16;
    bool Mount(FileSystemHandler* handler);
    void Unmount(FileSystemHandler* handler);

    // The handler responsible for a path: the last mounted that claims it,
    // else the local handler for any non-empty path, else none.
    FileSystemHandler* FindHandler(const EngineString& path);
    LocalFileSystemHandler& GetLocalHandler() { return *m_Local; }

    EngineString ResolvePath(const EngineString& path);
    bool IsAbsolutePath(const EngineString& path);
    bool DeletePath(const EngineString& path, bool recursive);
    bool Enumerate(const EngineString& path, FileEnumerationResult& result, bool recursive, int32_t options);

    EngineString GetCurrentDirectory();
    EngineString SetCurrentDirectory(const EngineString& path);
    void SetApplicationPath(const EngineString& path);
    EngineString GetApplicationPath();
    EngineString GetLastErrorText();

private:
    // Guards the handler list and the two texts; recursive so handlers may ask back.
    Mutex m_Lock;
    FileSystemHandler* m_Mounted[kMaxMountedHandlers];
    int m_MountedCount;
    LocalFileSystemHandler* m_Local;
    char m_CurrentDirectory[kMaxEnginePathLength + 1];
    char m_ApplicationPath[kMaxEnginePathLength + 1];
};

// The process's file system, created on first use.
FileSystem& GetFileSystem();
