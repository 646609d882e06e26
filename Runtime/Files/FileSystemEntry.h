#pragma once
// A path bound to the file-system handler responsible for it. An entry with
// no handler (a path no handler accepts) answers false or 0 to everything.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DateTime.h"

class FileSystemHandler;
class FileAccessor;

enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileUnlock = 8,
};

enum FileMoveFlags : int32_t
{
    kFileMoveNoReplace = 1,
    kFileMoveReplace = 2,
};

class FileSystemEntry
{
public:
    FileSystemEntry();
    // Binds through the file system; the path is taken as given.
    explicit FileSystemEntry(const EngineString& path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    void Set(const EngineString& path);
    // Releases the binding: afterwards no handler.
    void Release();

    const EngineString& Path() const { return m_Path; }
    FileSystemHandler* GetHandler() const { return m_Handler; }
    FileAccessor* GetAccessor() const { return m_Accessor; }

    bool Exists() const;
    bool IsDirectory() const;
    bool IsDirectoryAndExists() const { return Exists() && IsDirectory(); }
    bool IsSymbolicLink() const;
    bool IsReadOnly() const;
    DateTime GetModificationTime() const;
    bool Touch() const;
    bool CreateDirectory() const;
    bool CreateFile() const;
    bool Delete(bool recursive) const;
    uint64_t Size() const;
    bool SetFlags(int32_t mask, int32_t values) const;
    bool HasFlag4() const;
    bool IsInUse() const;
    bool RealPath(FileSystemEntry& resolved) const;
    bool Lock(int32_t mode, class OpenFileAccess* access) const;
    bool Move(FileSystemEntry& destination, int32_t flags);

private:
    void Bind(const EngineString& path, FileSystemHandler* handler);

    EngineString m_Path;
    FileSystemHandler* m_Handler;
    FileAccessor* m_Accessor;
};
