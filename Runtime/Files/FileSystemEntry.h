#pragma once
// A path bound to the file-system handler responsible for it. Entries are
// values that live on the stack and inside OpenFileAccess: the path sits in
// a fixed buffer, so binding and copying allocate nothing. An entry with no
// handler answers false, 0 or a zero time to everything.
#include <cstdint>

#include "Runtime/Files/DateTime.h"
#include "Runtime/Files/FilePathLength.h"

class EngineString;
class FileAccessInterface;
class FileSystemBackend;
class OpenFileAccess;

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

// Modes of Lock: flock operations.
enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileUnlock = 8,
};

// Flags of Move and CopyTo.
enum FileMoveFlags : uint32_t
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
    // Binds through the file system, as Set does.
    explicit FileSystemEntry(const char* path);
    explicit FileSystemEntry(const EngineString& path);
    // Binds with the given handler, without lookup.
    FileSystemEntry(const char* path, FileSystemBackend* handler);
    // Path, handler and accessor; the copy starts closed and without an error.
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Unbinds, keeps at most 1039 characters with '\' as '/', and binds with
    // the handler that the caller's text finds.
    void Set(const char* path);
    void Set(const EngineString& path);
    // Empty and unbound, without telling the handler (for raw storage).
    void Clear();

    const char* GetPath() const { return m_Path; }
    // Whether Set had to cut an over-long path: such an entry names an
    // ancestor or another item, so operations that change the disk refuse it.
    bool WasPathCut() const { return m_PathWasCut; }
    // True (with error 14) when the path was cut.
    bool RefuseCutPath() const;

    // For handlers and accessors.
    FileSystemBackend* GetHandler() const { return m_Handler; }
    FileAccessInterface* GetAccessor() const { return m_Accessor; }
    void SetHandler(FileSystemBackend* handler) { m_Handler = handler; }
    void SetAccessor(FileAccessInterface* accessor) { m_Accessor = accessor; }
    // Replaces the path text as the handler spells it (cut to 1039 characters).
    void SetBoundPath(const char* path);
    // What the accessor keeps while the file is open; owned by the accessor.
    void* GetOpenData() const { return m_OpenData; }
    void SetOpenData(void* data) { m_OpenData = data; }
    int32_t GetError() const { return m_Error; }
    void SetError(int32_t error) const { m_Error = error; }

    bool Exists() const;
    bool IsDirectory() const;
    bool IsExistingDirectory() const { return IsDirectory() && Exists(); }
    bool IsSymbolicLink() const;
    bool IsReadOnly() const;
    bool IsMarked() const;
    bool IsInUse() const;
    DateTime GetLastModificationTime() const;
    bool SetFlags(uint32_t mask, uint32_t values) const;
    bool CreateEmptyFile() const;
    bool CreateDirectory() const;
    bool Delete(bool recursive) const;
    bool DeleteTree() const;
    bool ResolveLink(FileSystemEntry& target) const;
    bool Touch() const;
    bool SetReadOnly(bool readOnly) const;
    // Binds the parent to the containing folder's path.
    bool GetParent(FileSystemEntry& parent) const;
    // The accessor's size of the file.
    uint64_t Size();
    // With a holder, a successful lock hands the holder this entry and its
    // locked descriptor; this entry then no longer owns it.
    bool Lock(int32_t mode, OpenFileAccess* holder);

    // A plain move where the handler can; otherwise copy and delete with
    // backups, rolling back on failure.
    bool Move(FileSystemEntry& to, uint32_t flags);
    bool CopyTo(FileSystemEntry& to, uint32_t flags);
    bool MoveByCopy(FileSystemEntry& to, uint32_t flags);

private:
    void Unbind();
    // Copies the path, converting separators, and notes a cut.
    void StorePath(const char* path, bool convertSeparators);

    char m_Path[kEnginePathBufferSize];
    FileSystemBackend* m_Handler;
    FileAccessInterface* m_Accessor;
    void* m_OpenData;
    mutable int32_t m_Error;
    bool m_PathWasCut;
};
