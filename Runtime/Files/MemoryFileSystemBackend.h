#pragma once
// The "Memory" handler: a tree of files and folders held only in memory,
// matched without regard to ASCII letter case. Nodes are independent: a file
// a/b may exist without a folder a. Each opening is an InMemoryFile with its
// own position; Copy shares the content until one side is written.
#include <cstdint>
#include <map>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DateTime.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Threading/Mutex.h"

class MemoryFileData;

enum MemoryFileNodeState : int32_t
{
    kMemoryNodeReading = 1,
    kMemoryNodeWriting = 2,
    kMemoryNodeIdle = 8,
};

struct MemoryFileNode
{
    // Null for a folder; holds one reference otherwise.
    MemoryFileData* content = nullptr;
    DateTime modificationTime;
    int32_t state = kMemoryNodeIdle;
    uint32_t flags = 0;
    // The content is shared with another node and is cloned before a write.
    bool shared = false;
    // The path as created when its letter case differs from the key.
    EngineString name;
};

class MemoryFileSystemBackend final : public FileSystemBackend
{
public:
    // "mem:/" for the file system's own handler; one trailing '/' is dropped.
    explicit MemoryFileSystemBackend(const char* root);
    ~MemoryFileSystemBackend() override;
    MemoryFileSystemBackend(const MemoryFileSystemBackend&) = delete;
    MemoryFileSystemBackend& operator=(const MemoryFileSystemBackend&) = delete;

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
    const char* GetName() override { return "Memory"; }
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
    bool DeleteTree(const FileSystemEntry& entry) override;
    bool ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int32_t mode) override;
    bool Copy(const FileSystemEntry& from, const FileSystemEntry& to) override;
    bool Move(const FileSystemEntry& from, const FileSystemEntry& to) override;
    FileExtendedInfo GetWideValue(const FileSystemEntry& entry) override;
    bool ExistsUnless(const FileSystemEntry& entry, bool option) override;
    bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive, uint64_t* context,
                   uint32_t filter) override;
    bool Touch(const FileSystemEntry& entry) override;
    bool Exists(const FileSystemEntry& entry) override;

    MemoryFileNode* FindNode(const char* path);
    // Callers hold the mutex.
    MemoryFileNode* FindOrCreateNode(const char* path, bool folder);
    // The node's content becomes the buffer (owned with takeOwnership).
    bool CreateFileFromBuffer(const char* path, void* buffer, uint64_t size, bool takeOwnership);
    bool LockFileData(const char* path, void*& data, uint64_t& size);
    void UnlockFileData(const char* path, void* data);
    int GetContentUseCount(const char* path);
    bool HasSingleNode();

private:
    using NodeMap = std::map<EngineString, MemoryFileNode*>;

    EngineString MakeKey(const char* path) const;
    // The path after the root and the leading separators, one trailing '/' dropped, case kept.
    EngineString MakeName(const char* path) const;
    void DestroyNode(NodeMap::iterator it);
    static bool IsInsideFolder(const EngineString& key, const EngineString& folder);

    NodeMap m_Tree;
    Mutex m_Mutex;
    EngineString m_Root;
};
