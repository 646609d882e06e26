#pragma once
// The interface of a file-system handler (local files here; memory, archive,
// redirect and chain handlers mount beside it). Every question takes the
// entry that the handler bound.
#include <cstdint>

#include "Runtime/Files/FileSystemEntry.h"

struct FileEntryInfoList;

// Per-open state of a handler (the local handler keeps a descriptor).
struct FileHandle
{
    intptr_t value = -1;
};

class FileSystemHandler
{
public:
    virtual ~FileSystemHandler() = default;

    // Mounted handlers: whether the path is theirs, and its absolute form.
    virtual bool OwnsPath(const EngineString& path) const = 0;
    virtual bool IsAbsolutePath(const EngineString& path) const = 0;
    virtual EngineString ToAbsolutePath(const EngineString& path) const = 0;
    // Whether this handler makes relative paths absolute for the file system.
    virtual bool ResolvesRelativePaths() const { return false; }
    virtual const char* GetName() const { return ""; }

    // Told of each entry bound to it and each binding released.
    virtual void OnBind(FileSystemEntry& entry) { (void)entry; }
    virtual void OnRelease(FileSystemEntry& entry) { (void)entry; }

    virtual bool Exists(const FileSystemEntry& entry) const = 0;
    virtual bool IsDirectory(const FileSystemEntry& entry) const = 0;
    virtual bool IsSymbolicLink(const FileSystemEntry& entry) const = 0;
    virtual bool IsReadOnly(const FileSystemEntry& entry) const = 0;
    virtual DateTime GetLastModificationTime(const FileSystemEntry& entry) const = 0;
    virtual bool Touch(const FileSystemEntry& entry) const = 0;
    virtual bool CreateDirectory(const FileSystemEntry& entry) const = 0;
    virtual bool CreateEmptyFile(const FileSystemEntry& entry) const = 0;
    virtual bool Delete(const FileSystemEntry& entry, bool recursive) const = 0;
    virtual uint64_t Size(const FileSystemEntry& entry) const = 0;
    virtual bool SetFlags(const FileSystemEntry& entry, int32_t mask, int32_t values) const = 0;
    virtual bool IsMarked(const FileSystemEntry& entry) const = 0;
    virtual bool IsInUse(const FileSystemEntry& entry) const = 0;
    virtual bool RealPath(const FileSystemEntry& entry, EngineString& resolved) const = 0;
    virtual bool Rename(const FileSystemEntry& from, const FileSystemEntry& to) const = 0;
    virtual bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& result, bool recursive,
                           int32_t options) const = 0;
    virtual EngineString GetLastErrorText() const { return EngineString(); }

    // Open files.
    virtual bool Open(const FileSystemEntry& entry, int32_t mode, FileHandle& handle) const = 0;
    virtual bool Close(FileHandle& handle) const = 0;
    virtual bool Read(FileHandle& handle, uint64_t position, uint64_t size, void* buffer, uint64_t& read) const = 0;
    virtual bool Write(FileHandle& handle, uint64_t position, uint64_t size, const void* data,
                       uint64_t& written) const = 0;
    virtual bool SetLength(FileHandle& handle, uint64_t length) const = 0;
    virtual uint64_t Size(const FileHandle& handle) const = 0;
    // Mode 8 unlocks; other modes lock without waiting.
    virtual bool Lock(FileHandle& handle, int32_t mode) const = 0;
};
