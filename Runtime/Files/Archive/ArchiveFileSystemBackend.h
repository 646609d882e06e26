#pragma once
// The "Archive" handler: the nodes of mounted archive containers, reached by
// path as read-only files. One index holds the nodes of every mounted
// archive; the archive mounted last wins a key that two share. An open node
// holds its reader, so it keeps reading after its archive is unmounted.
#include <cstdint>
#include <map>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/StreamFile.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/Mutex.h"

class ArchiveReader;
class MemoryFileSystemBackend;
struct ArchiveNode;

// One open node: reads of its byte range through the reader.
class ArchiveNodeFile final : public StreamFile
{
public:
    ArchiveNodeFile(ArchiveReader* reader, const ArchiveNode* node);
    ~ArchiveNodeFile() override;

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // A target at or past the node's size is refused.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool IsRandomAccess() override { return true; }

private:
    ArchiveReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};

class ArchiveFileSystemBackend final : public FileSystemBackend
{
public:
    ArchiveFileSystemBackend(MemoryLabel label, const char* mountPoint);
    ~ArchiveFileSystemBackend() override;
    ArchiveFileSystemBackend(const ArchiveFileSystemBackend&) = delete;
    ArchiveFileSystemBackend& operator=(const ArchiveFileSystemBackend&) = delete;

    bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) override;
    int64_t Position(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool OwnsPath(const char* path) override;
    EngineString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileSystemEntry& entry) override;
    void Unbind(FileSystemEntry& entry) override;
    const char* GetName() override { return "Archive"; }
    bool GetParentPath(const char* path, EngineString& parent) override;
    const char* GetFileName(const char* path) override { return path; }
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
    bool DeleteTree(const FileSystemEntry& entry) override;
    bool ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t mode) override;
    bool Copy(const FileSystemEntry& from, const FileSystemEntry& to) override;
    FileExtendedInfo GetWideValue(const FileSystemEntry& entry) override;
    bool ExistsUnless(const FileSystemEntry& entry, bool option) override;
    bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive, uint64_t* context,
                   uint32_t filter) override;
    bool Touch(const FileSystemEntry& entry) override;
    bool Exists(const FileSystemEntry& entry) override;

    // The reader stays the caller's; its name is the prefix of its keys.
    bool MountArchive(ArchiveReader* reader);
    bool UnmountArchive(ArchiveReader* reader);
    // Opens and owns a reader; its nodes are found below the archive's folder too.
    bool MountArchiveFile(const char* path, const char* prefix, FileSystemBackend* fileHandler = nullptr);
    bool UnmountArchiveFile(const char* path);
    // The bytes become the memory file "memarchive<n>" of a private memory handler.
    bool MountMemoryArchive(const void* data, uint64_t size, bool adopt);
    bool UnmountMemoryArchive(const void* data);
    bool HasArchives();

    struct FoundNode
    {
        ArchiveReader* reader;
        const ArchiveNode* node;
    };
    // The caller holds the lock; both null without a node.
    FoundNode FindNode(const char* path);
    const char* GetNodeKey(const char* path);
    MemoryFileSystemBackend* GetMemoryFiles() { return m_MemoryFiles; }

private:
    // The rest after the mount point or the first matching mount prefix.
    const char* StripMount(const char* path);
    void AddArchiveNodes(ArchiveReader* reader);
    void RemoveArchiveNodes(ArchiveReader* reader);

    MemoryLabel m_Label;
    EngineString m_MountPoint;
    dynamic_array<ArchiveReader*> m_Archives;
    std::map<EngineString, ArchiveReader*> m_ArchivesByPath;
    struct MemoryArchive
    {
        uint32_t number;
        ArchiveReader* reader;
    };
    std::map<const void*, MemoryArchive> m_MemoryArchives;
    // Recursive: lookups nest inside mounting.
    Mutex m_Mutex;
    std::map<EngineString, FoundNode> m_NodeIndex;
    MemoryFileSystemBackend* m_MemoryFiles;
    uint32_t m_MemoryArchiveCount;
};
