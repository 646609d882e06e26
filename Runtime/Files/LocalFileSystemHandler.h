#pragma once
// Files and folders of the local disk through POSIX calls.
#include "Runtime/Files/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool ClaimsPath(const EngineString& path) const override { return !path.empty(); }
    // Non-empty and starting with "/".
    bool IsAbsolutePath(const EngineString& path) const override;
    // "~" at the start becomes the home folder; other relative paths are
    // joined to the engine's current directory.
    EngineString ToAbsolutePath(const EngineString& path) const override;

    bool Exists(const FileSystemEntry& entry) const override;
    bool IsDirectory(const FileSystemEntry& entry) const override;
    bool IsSymbolicLink(const FileSystemEntry& entry) const override;
    bool IsReadOnly(const FileSystemEntry& entry) const override;
    DateTime GetModificationTime(const FileSystemEntry& entry) const override;
    bool Touch(const FileSystemEntry& entry) const override;
    bool CreateDirectory(const FileSystemEntry& entry) const override;
    bool CreateFile(const FileSystemEntry& entry) const override;
    bool Delete(const FileSystemEntry& entry, bool recursive) const override;
    uint64_t Size(const FileSystemEntry& entry) const override;
    bool SetFlags(const FileSystemEntry& entry, int32_t mask, int32_t values) const override;
    bool HasFlag4(const FileSystemEntry& entry) const override;
    bool IsInUse(const FileSystemEntry& entry) const override;
    bool RealPath(const FileSystemEntry& entry, EngineString& resolved) const override;
    bool Rename(const FileSystemEntry& from, const FileSystemEntry& to) const override;
    bool Enumerate(const FileSystemEntry& entry, FileEnumerationResult& result, bool recursive,
                   int32_t options) const override;

    bool Open(const FileSystemEntry& entry, int32_t mode, FileHandle& handle) const override;
    bool Close(FileHandle& handle) const override;
    bool Read(FileHandle& handle, uint64_t position, uint64_t size, void* buffer, uint64_t& read) const override;
    bool Write(FileHandle& handle, uint64_t position, uint64_t size, const void* data,
               uint64_t& written) const override;
    bool SetLength(FileHandle& handle, uint64_t length) const override;
    uint64_t Size(const FileHandle& handle) const override;
    bool Lock(FileHandle& handle, int32_t mode) const override;
};
