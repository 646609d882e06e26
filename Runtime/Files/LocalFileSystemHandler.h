#pragma once
// Files and folders of the local disk through POSIX calls.
#include "Runtime/Files/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // The default handler: every path, even an empty one, is its own.
    bool OwnsPath(const EngineString& path) const override
    {
        (void)path;
        return true;
    }
    bool ResolvesRelativePaths() const override { return true; }
    // Rewrites the bound path with the letter case found on disk.
    void OnBind(FileSystemEntry& entry) override;
    const char* GetName() const override { return "Local"; }
    // Non-empty and starting with "/".
    bool IsAbsolutePath(const EngineString& path) const override;
    // "~" at the start becomes the home folder; other relative paths are
    // joined to the engine's current directory.
    EngineString ToAbsolutePath(const EngineString& path) const override;

    bool Exists(const FileSystemEntry& entry) const override;
    bool IsDirectory(const FileSystemEntry& entry) const override;
    bool IsSymbolicLink(const FileSystemEntry& entry) const override;
    bool IsReadOnly(const FileSystemEntry& entry) const override;
    DateTime GetLastModificationTime(const FileSystemEntry& entry) const override;
    bool Touch(const FileSystemEntry& entry) const override;
    bool CreateDirectory(const FileSystemEntry& entry) const override;
    bool CreateEmptyFile(const FileSystemEntry& entry) const override;
    bool Delete(const FileSystemEntry& entry, bool recursive) const override;
    uint64_t Size(const FileSystemEntry& entry) const override;
    bool SetFlags(const FileSystemEntry& entry, int32_t mask, int32_t values) const override;
    bool IsMarked(const FileSystemEntry& entry) const override;
    bool IsInUse(const FileSystemEntry& entry) const override;
    bool RealPath(const FileSystemEntry& entry, EngineString& resolved) const override;
    bool Rename(const FileSystemEntry& from, const FileSystemEntry& to) const override;
    bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& result, bool recursive,
                   int32_t options) const override;

    bool Open(const FileSystemEntry& entry, int32_t mode, FileHandle& handle) const override;
    bool Close(FileHandle& handle) const override;
    bool Read(FileHandle& handle, uint64_t position, uint64_t size, void* buffer, uint64_t& read) const override;
    bool Write(FileHandle& handle, uint64_t position, uint64_t size, const void* data,
               uint64_t& written) const override;
    bool SetLength(FileHandle& handle, uint64_t length) const override;
    uint64_t Size(const FileHandle& handle) const override;
    bool Lock(FileHandle& handle, int32_t mode) const override;

    // Free bytes for unprivileged users on the path's file system; a failure is logged.
    bool GetAvailableDiskSpace(const EngineString& path, uint64_t& bytes) const;
};

// The path with each existing component spelled as the first folder item
// that matches it ignoring ASCII case; from the first missing component on
// the text stays as given.
EngineString CorrectPathCase(const EngineString& path);

// The entry error code of an errno value.
int32_t FileErrorFromErrno(int error);
