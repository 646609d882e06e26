#pragma once
// One open archive container: its header, block table and directory, and
// reads of any range of its uncompressed data space from any thread, through
// a cache of decoded blocks shared by all readers. Shared by reference count.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/Mutex.h"

class Decompressor;
class FileEntryInfoList;
class InMemoryFile;
class StreamFile;
struct ArchiveBlockCacheEntry;

// Results of opening: 0 success, 1 incomplete or unreadable, -1 bad data.
enum ArchiveReadResult : int
{
    kArchiveReadOk = 0,
    kArchiveReadIncomplete = 1,
    kArchiveReadBadData = -1,
};

// Filter bits of EnumerateNodes.
enum ArchiveEnumerateFilter : uint32_t
{
    kArchiveSkipHiddenAndBackups = 0x20,
    kArchiveSkipTemporary = 0x40,
};

class ArchiveReader
{
public:
    explicit ArchiveReader(MemoryLabel label);
    virtual ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The archive starts at `base` in the file. On success the file stays
    // acquired once; the caller lets go with ReleaseFile.
    int OpenEntry(const FileSystemEntry& entry, uint64_t base, int closeWhenUnused);
    int OpenPath(const EngineString& path, uint64_t base);
    // Only the header (of any layout), for a caller that waits until the bytes
    // needed to open have arrived; the codes of opening. The file is let go.
    int ReadHeaderOnly(const FileSystemEntry& entry, uint64_t base);

    bool AcquireFile();
    void ReleaseFile();

    // bytesRead (when given) is 0 on every failure.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool HasStreamedCompressedBlocks() const;
    const ArchiveNode* FindNode(const char* path) const;
    bool EnumerateNodes(const EngineString& prefix, FileEntryInfoList* out, uint32_t filterFlags) const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    // The length of the data space: the sum of the blocks' uncompressed sizes.
    uint64_t GetDataSize() const;
    uint32_t GetMaxBlockSizeEstimate() const { return m_MaxBlockSizeEstimate; }
    // False for an "OrvixWeb" archive until its directory has been read from the data.
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    const EngineString& GetName() const { return m_Name; }
    void SetName(const EngineString& name) { m_Name = name; }
    const EngineString& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const EngineString& prefix) { m_MountPrefix = prefix; }
    // Decoded blocks held right now (for tests of the cache's life).
    size_t GetCacheEntryCount();

    void AddRef();
    // The release that reaches 0 destroys the reader under its label.
    void Release();

private:
    int ReadHeader(uint64_t base, bool* legacyLayout);
    int ReadLegacyLayout(uint64_t afterSignature, const EngineString& signature);
    int ReadBlockInfo(uint64_t base);
    int ParseBlockInfo(class ArchiveBlockInfoCursor& cursor);
    int ValidateLayout(uint64_t archiveSize) const;
    void ComputeDerivedTables();

    bool ReadFromBlock(uint32_t block, uint64_t offset, uint64_t n, uint8_t* buffer, uint64_t* got);
    ArchiveBlockCacheEntry* FindCached(uint32_t block, uint64_t offset);
    ArchiveBlockCacheEntry* AcquireEntry(uint32_t block, int* code);
    void Retarget(ArchiveBlockCacheEntry& entry, uint32_t block);
    int DecodeWholeBlock(ArchiveBlockCacheEntry& entry);
    int DecodeNextWindow(ArchiveBlockCacheEntry& entry);
    // Position relative to the data start; -2 on a failed read, 1 on a short one.
    int RawRead(uint64_t position, uint64_t size, void* buffer);
    // The file holds the stored bytes [position, position + size) of the data space.
    bool FileHoldsStoredBytes(uint64_t position, uint64_t size);
    Decompressor* GetDecompressor(uint32_t kind);
    void FreeCacheEntries();
    void FreeCacheEntry(ArchiveBlockCacheEntry* entry);
    bool OpenFile();
    void GatherLegacyDirectory(uint64_t position, const void* data, uint64_t size);
    bool ParseLegacyDirectory(StreamFile& stream);

    MemoryLabel m_Label;
    std::atomic<int> m_RefCount;
    ArchiveHeader m_Header;
    uint8_t m_DataHash[kArchiveDataHashSize];
    dynamic_array<ArchiveBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_UncompressedStarts;
    dynamic_array<uint64_t> m_CompressedStarts;
    uint32_t m_MaxBlockSizeEstimate;
    std::atomic<bool> m_DirectoryComplete;
    // Bytes of an "OrvixWeb" directory gathered from reads until it parses.
    InMemoryFile* m_LegacyDirectoryStream;
    Mutex m_DirectoryMutex;
    FileSystemEntry m_Entry;
    OpenFileAccess m_File;
    bool m_FileOpen;
    int m_CloseWhenUnused;
    uint64_t m_DataStart;
    uint32_t m_FileUseCount;
    // Serialises every read from the file and the use count.
    Mutex m_FileMutex;
    EngineString m_Name;
    EngineString m_MountPrefix;
    bool m_LegacyWebShift;
    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    // Guards the entry array, the stamps and the choice of entries; never held
    // while waiting on an entry's busy flag, never together with the file mutex.
    Mutex m_CacheMutex;
    uint32_t m_NextStamp;
    // One decompressor per kind, made on first need.
    Decompressor* m_Decompressors[kCompressionKindCount];
    Mutex m_DecompressorMutex;
};
