#pragma once
// The "Chain" handler: answers by asking its members from the last added to
// the first, so a later member shadows an earlier one and whatever it lacks
// or refuses falls through. The members are not owned, and the chain takes
// no lock: its list is built before it is used.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Files/FileSystemBackend.h"

class ChainFileSystemBackend final : public FileSystemBackend
{
public:
    ChainFileSystemBackend();

    void AddHandler(FileSystemBackend* handler);
    // Every occurrence; the others keep their order.
    void RemoveHandler(FileSystemBackend* handler);
    void SetOnlyHandler(FileSystemBackend* handler);
    void Clear() { m_Handlers.clear(); }
    const dynamic_array<FileSystemBackend*>& GetHandlers() const { return m_Handlers; }

    // The member that opens the entry binds it to itself for every later call.
    bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return true; }
    bool Seek(FileSystemEntry&, int64_t, FileOrigin) override { return false; }
    int64_t Position(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry& entry) override;

    bool OwnsPath(const char* path) override;
    EngineString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileSystemEntry& entry) override;
    void Unbind(FileSystemEntry&) override {}
    const char* GetName() override { return "Chain"; }
    bool GetParentPath(const char* path, EngineString& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(const FileSystemEntry& entry) override;
    bool IsMarked(const FileSystemEntry& entry) override;
    bool IsSymbolicLink(const FileSystemEntry& entry) override;
    DateTime GetLastModificationTime(const FileSystemEntry& entry) override;
    bool IsInUse(const FileSystemEntry& entry) override;
    bool GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info) override;
    bool SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateEmptyFile(const FileSystemEntry& entry) override;
    bool CreateDirectory(const FileSystemEntry& entry) override;
    bool Delete(const FileSystemEntry& entry, bool recursive) override;
    // Unlike the default, false when no member deletes the path.
    bool DeleteTree(const FileSystemEntry& entry) override;
    bool ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t mode) override;
    bool Copy(const FileSystemEntry& from, const FileSystemEntry& to) override;
    bool Move(const FileSystemEntry& from, const FileSystemEntry& to) override;
    FileExtendedInfo GetWideValue(const FileSystemEntry& entry) override;
    bool ExistsUnless(const FileSystemEntry& entry, bool option) override;
    // Every member appends; a path in several members is listed by each.
    bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive, uint64_t* context,
                   uint32_t filter) override;
    bool Touch(const FileSystemEntry&) override { return false; }
    bool Exists(const FileSystemEntry& entry) override;

private:
    // The member, last added first, for which Exists is true; null when none.
    FileSystemBackend* FindExisting(const FileSystemEntry& entry);

    dynamic_array<FileSystemBackend*> m_Handlers;
};
