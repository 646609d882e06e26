#pragma once
// The handler "Local": files and folders of the machine's own disk through
// POSIX calls. It owns every path and is its own accessor; the open data of
// an entry is an allocated int holding the descriptor (-1 after a failed open).
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystemBackend.h"

class LocalFileSystemBackend : public FileSystemBackend
{
public:
    explicit LocalFileSystemBackend(MemoryLabel label);

    bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) override;
    int64_t Position(FileSystemEntry& entry) override;
    // Through the path, not the descriptor.
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    // Every path, even an empty one, is its own.
    bool OwnsPath(const char* path) override;
    // "~" at the start becomes the home folder; other relative paths are
    // joined to the file system's current folder.
    EngineString ToAbsolutePath(const char* path) override;
    // Begins with '/'.
    bool IsAbsolutePath(const char* path) override;
    // Rewrites the bound path with the letter case found on disk.
    void Bind(FileSystemEntry& entry) override;
    void Unbind(FileSystemEntry& entry) override;
    const char* GetName() override { return "Local"; }
    bool GetParentPath(const char* path, EngineString& parent) override;
    const char* GetFileName(const char* path) override;

    bool IsDirectory(const FileSystemEntry& entry) override;
    bool IsMarked(const FileSystemEntry& entry) override;
    bool IsSymbolicLink(const FileSystemEntry& entry) override;
    bool IsReadOnly(const FileSystemEntry& entry) override;
    DateTime GetLastModificationTime(const FileSystemEntry& entry) override;
    bool IsInUse(const FileSystemEntry& entry) override;
    bool GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info) override;
    bool SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateEmptyFile(const FileSystemEntry& entry) override;
    bool CreateDirectory(const FileSystemEntry& entry) override;
    bool Delete(const FileSystemEntry& entry, bool recursive) override;
    bool DeleteTree(const FileSystemEntry& entry) override;
    bool ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target) override;
    // 1 shared, 2 exclusive, 8 unlock (which closes the entry); never waits.
    bool Lock(FileSystemEntry& entry, int32_t mode) override;
    bool SetReadOnly(const FileSystemEntry& entry, bool readOnly) override;
    bool Copy(const FileSystemEntry& from, const FileSystemEntry& to) override;
    bool Move(const FileSystemEntry& from, const FileSystemEntry& to) override;
    bool ExistsUnless(const FileSystemEntry& entry, bool option) override;
    bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive, uint64_t* context,
                   uint32_t filter) override;
    bool Touch(const FileSystemEntry& entry) override;
    bool Exists(const FileSystemEntry& entry) override;
    bool ResolvesRelativePaths() override { return true; }

    // The local operations that the file system forwards.
    EngineString GetApplicationPath();
    EngineString GetApplicationFolder();
    EngineString GetManagedFolder();
    EngineString GetDataFolder();
    EngineString GetExecutablePath();
    EngineString GetUserCacheFolder();
    EngineString GetUserDataFolder();
    EngineString GetUserConfigFolder();
    EngineString GetLastErrorText();
    // Free bytes for unprivileged users on the path's file system; a failure is logged.
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes);

    // HOME, else the account's home folder; looked up once and kept.
    const EngineString& GetHomeFolder();

private:
    EngineString m_HomeFolder;
};

// The path with each existing component spelled as the first folder item
// that matches it ignoring ASCII case; from the first missing component on
// the text stays as given.
EngineString CorrectPathCase(const char* path);

// The entry error code of an errno value.
int32_t FileErrorFromErrno(int error);

// How the player data folder is found: the player layer installs it; until
// then the executable's path followed by "_Data".
using PlayerDataFolderFunction = EngineString (*)();
void SetPlayerDataFolderFunction(PlayerDataFolderFunction function);
