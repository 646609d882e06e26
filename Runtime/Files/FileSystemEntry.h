#pragma once
// A path bound to the file-system handler responsible for it. An entry with
// no handler (a path no handler accepts) answers false or 0 to everything.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DateTime.h"

class FileSystemHandler;
class FileAccessor;

// The error code an entry carries after a failed operation.
enum FileEntryError : int32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorNotSameDevice = 10,
    kFileErrorFailure = 14,
    kFileErrorNotSupported = 15,
};

enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileUnlock = 8,
};

enum FileMoveFlags : int32_t
{
    // The destination is deleted first; a move then keeps no backup.
    kFileMoveReplaceDestination = 1,
    // Move: an existing destination is set aside as ".bak" and put back on failure.
    kFileMoveKeepBackup = 2,
    // CopyTo: a file whose destination exists is left as it is.
    kFileCopySkipExisting = 4,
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
    // Whether Set had to cut an over-long path: such an entry names an
    // ancestor or another item, so operations that change the disk refuse it.
    bool WasPathCut() const { return m_PathWasCut; }
    // True (with error 14) when the path was cut: changing the disk through
    // it would hit an ancestor or another item.
    bool RefuseCutPath() const;
    int32_t GetError() const { return m_Error; }
    // For handlers while binding: the path as the handler spells it (cut to 1039 characters).
    void SetBoundPath(const EngineString& path);
    // Handlers record why an operation failed.
    void SetError(int32_t error) const { m_Error = error; }
    FileSystemHandler* GetHandler() const { return m_Handler; }
    FileAccessor* GetAccessor() const { return m_Accessor; }

    bool Exists() const;
    bool IsDirectory() const;
    bool IsExistingDirectory() const { return Exists() && IsDirectory(); }
    bool IsSymbolicLink() const;
    bool IsReadOnly() const;
    DateTime GetLastModificationTime() const;
    bool Touch() const;
    bool CreateDirectory() const;
    bool CreateEmptyFile() const;
    bool Delete(bool recursive) const;
    uint64_t Size() const;
    bool SetFlags(int32_t mask, int32_t values) const;
    bool IsMarked() const;
    bool IsInUse() const;
    bool RealPath(FileSystemEntry& resolved) const;
    bool Lock(int32_t mode, class OpenFileAccess* access) const;
    // A plain move where the handler can; otherwise copy and delete with
    // backups, rolling back on failure.
    bool Move(FileSystemEntry& to, int32_t flags);
    bool CopyTo(FileSystemEntry& to, int32_t flags);
    bool MoveByCopy(FileSystemEntry& to, int32_t flags);

private:
    void Bind(const EngineString& path, FileSystemHandler* handler);

    EngineString m_Path;
    FileSystemHandler* m_Handler;
    FileAccessor* m_Accessor;
    mutable int32_t m_Error = kFileErrorNone;
    bool m_PathWasCut = false;
};
