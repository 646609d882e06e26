#pragma once
// The "ArchiveRedirect" handler for "archive:/" paths: every entry is handed
// to one inner archive handler holding the loaded bundles, unless a redirect
// names another path for it. It is mounted in the file system while it has
// something to serve.
#include <cstdint>
#include <map>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Memory/MemoryLabel.h"

class ArchiveFileSystemBackend;
class ArchiveReader;

class ArchiveRedirectFileSystemBackend final : public FileSystemBackend
{
public:
    ArchiveRedirectFileSystemBackend();
    ~ArchiveRedirectFileSystemBackend() override;
    ArchiveRedirectFileSystemBackend(const ArchiveRedirectFileSystemBackend&) = delete;
    ArchiveRedirectFileSystemBackend& operator=(const ArchiveRedirectFileSystemBackend&) = delete;

    // Bind hands every entry on, so no file is ever open here.
    bool Open(FileSystemEntry&, FilePermission, uint32_t) override { return false; }
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return false; }
    bool Seek(FileSystemEntry&, int64_t, FileOrigin) override { return false; }
    int64_t Position(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry&) override { return 0; }

    bool OwnsPath(const char* path) override;
    EngineString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileSystemEntry& entry) override;
    void Unbind(FileSystemEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(const FileSystemEntry&) override { return false; }
    bool CreateDirectory(const FileSystemEntry&) override { return false; }
    bool Delete(const FileSystemEntry&, bool) override { return false; }
    bool Enumerate(const FileSystemEntry&, FileEntryInfoList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(const FileSystemEntry&) override { return false; }

    bool MountArchive(ArchiveReader* reader);
    void UnmountArchive(ArchiveReader* reader);
    bool MountArchiveFile(const char* path);
    void UnmountArchiveFile(const char* path);
    void AddRedirect(const char* path, const char* target);
    void RemoveRedirect(const char* path);
    void Register();
    void UnregisterIfUnused();
    // The text after the root and the separators that follow it.
    const char* ToRelativePath(const char* path) const;

    bool IsRegistered() const { return m_Registered; }
    ArchiveFileSystemBackend* GetInnerArchive() { return m_InnerArchive; }

private:
    void CreateInnerArchive();

    std::map<EngineString, EngineString> m_Redirects;
    ArchiveFileSystemBackend* m_InnerArchive;
    EngineString m_Root;
    bool m_Registered;
    MemoryLabel m_Label;
};

// The process's one instance, made on the first call (on the main thread).
ArchiveRedirectFileSystemBackend* GetArchiveRedirectFileSystem();
// Run as a runtime clean-up; also for tests.
void DestroyArchiveRedirectFileSystem();
