#include "Runtime/Files/Archive/ArchiveReader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/Decompressor.h"
#include "Runtime/Files/Archive/LegacyArchiveFormat.h"
#include "Runtime/Files/BlockedMemoryFileData.h"
#include "Runtime/Files/ContiguousMemoryFileData.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/InMemoryFile.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/SleepSeconds.h"

namespace
{
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
constexpr uint32_t kStreamWindowSize = 65536;
constexpr uint32_t kMaxBlockSizeEstimateStart = 65536;
constexpr uint64_t kStackBlockInfoLimit = 2000;
// Longest of the signatures a reader classifies ("OrvixArchive").
constexpr size_t kLongestSignature = 12;
constexpr uint64_t kLegacyDirectoryBlockSize = 8192;
// An LZMA-alone stream: 5 property bytes, then an 8-byte length the decoder must not see.
constexpr uint64_t kLzmaPropertyBytes = 5;
constexpr uint64_t kLzmaAloneLengthBytes = 8;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t BigEndian64(const uint8_t* p)
{
    return (uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4);
}

// Name part of a node path: the text after its last '/'.
const char* FileNamePart(const EngineString& path)
{
    const char* text = path.c_str();
    const char* slash = std::strrchr(text, '/');
    return slash != nullptr ? slash + 1 : text;
}

// Nodes are filtered as files.
bool SkippedByFilter(const char* name, uint32_t filter)
{
    return IsLeftOutByNameFilter(name, false, filter & (kArchiveSkipHiddenAndBackups | kArchiveSkipTemporary));
}
} // namespace

struct ArchiveBlockCacheEntry
{
    ArchiveBlockCacheEntry()
        : blockIndex(kNoBlock), windowStart(kNoBlock), output(kMemDynamicArray), useCount(0), busy(0), stamp(0),
          streamState(nullptr), input(kMemDynamicArray), inputConsumed(0), inputTotal(0)
    {
    }

    uint32_t blockIndex;
    uint32_t windowStart;
    // The decoded window: a whole block, or at most 64 KB of a streamed one.
    dynamic_array<uint8_t> output;
    // Readers copying out of the entry now. Changed with the cache mutex held
    // when it goes from 0 (so the chooser sees it); relaxed elsewhere is not
    // enough because waiters read it across threads: acquire/release throughout.
    std::atomic<int> useCount;
    // 1 while one thread fills the entry or owns its stream state. Taken by
    // compare-exchange (acquire) and cleared with release, so the owner's
    // decoded bytes are visible to the next taker.
    std::atomic<int> busy;
    uint32_t stamp;
    void* streamState;
    dynamic_array<uint8_t> input;
    uint32_t inputConsumed;
    uint32_t inputTotal;
};

// Reads the fields of a header or block-info section through an open file,
// from a start position and up to a limit, through a small buffer.
class ArchiveBlockInfoCursor
{
public:
    ArchiveBlockInfoCursor(OpenFileAccess& file, uint64_t start, uint64_t limit)
        : m_File(file), m_Start(start), m_Limit(limit), m_Position(0), m_BufferStart(0), m_BufferLength(0)
    {
    }

    uint64_t Remaining() const { return m_Limit - m_Position; }
    // Back to an earlier position; the buffer still holds what was read.
    void Rewind(uint64_t position) { m_Position = position; }
    uint64_t Position() const { return m_Position; }

    // 0, or 1 when the file ends first, -1 when the limit ends first.
    int ReadBytes(void* out, uint64_t count)
    {
        if (count > Remaining())
            return kArchiveReadBadData;
        uint8_t* target = static_cast<uint8_t*>(out);
        while (count > 0)
        {
            if (m_Position < m_BufferStart || m_Position >= m_BufferStart + m_BufferLength)
            {
                const int code = Fill();
                if (code != 0)
                    return code;
            }
            const uint64_t offset = m_Position - m_BufferStart;
            uint64_t take = m_BufferLength - offset;
            if (take > count)
                take = count;
            std::memcpy(target, m_Buffer + offset, static_cast<size_t>(take));
            target += take;
            count -= take;
            m_Position += take;
        }
        return kArchiveReadOk;
    }

    int ReadU16(uint16_t* value)
    {
        uint8_t bytes[2];
        const int code = ReadBytes(bytes, 2);
        *value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
        return code;
    }
    int ReadU32(uint32_t* value)
    {
        uint8_t bytes[4] = {};
        const int code = ReadBytes(bytes, 4);
        *value = BigEndian32(bytes);
        return code;
    }
    int ReadU64(uint64_t* value)
    {
        uint8_t bytes[8] = {};
        const int code = ReadBytes(bytes, 8);
        *value = BigEndian64(bytes);
        return code;
    }

    // Up to the NUL; the search stops at the limit (-1) or the file's end (1).
    // With a longest length, a longer text answers -1 at once.
    int ReadString(EngineString& text, size_t longest = SIZE_MAX)
    {
        text.clear();
        for (;;)
        {
            if (Remaining() == 0)
                return kArchiveReadBadData;
            if (m_Position < m_BufferStart || m_Position >= m_BufferStart + m_BufferLength)
            {
                const int code = Fill();
                if (code != 0)
                    return code;
            }
            const uint8_t* begin = m_Buffer + (m_Position - m_BufferStart);
            uint64_t available = m_BufferStart + m_BufferLength - m_Position;
            if (available > Remaining())
                available = Remaining();
            const void* nul = std::memchr(begin, 0, static_cast<size_t>(available));
            const uint64_t take =
                nul != nullptr ? static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - begin) : available;
            if (text.size() + take > longest)
                return kArchiveReadBadData;
            if (!text.append(reinterpret_cast<const char*>(begin), static_cast<size_t>(take)))
                return kArchiveReadBadData;
            m_Position += take;
            if (nul != nullptr)
            {
                ++m_Position;
                return kArchiveReadOk;
            }
        }
    }

private:
    int Fill()
    {
        uint64_t want = sizeof(m_Buffer);
        if (want > Remaining())
            want = Remaining();
        uint64_t got = 0;
        m_File.ReadAt(m_Start + m_Position, want, m_Buffer, &got);
        m_BufferStart = m_Position;
        m_BufferLength = got;
        return got == 0 ? kArchiveReadIncomplete : kArchiveReadOk;
    }

    OpenFileAccess& m_File;
    uint64_t m_Start;
    uint64_t m_Limit;
    uint64_t m_Position;
    uint64_t m_BufferStart;
    uint64_t m_BufferLength;
    uint8_t m_Buffer[4096];
};

ArchiveReader::ArchiveReader(MemoryLabel label)
    : m_Label(label), m_RefCount(1), m_DataHash{}, m_Blocks(kMemFile), m_Nodes(kMemFile),
      m_UncompressedStarts(kMemDynamicArray), m_CompressedStarts(kMemDynamicArray), m_MaxBlockSizeEstimate(0),
      m_DirectoryComplete(false), m_LegacyDirectoryStream(nullptr), m_FileOpen(false), m_CloseWhenUnused(1),
      m_DataStart(0), m_FileUseCount(0), m_Name(kMemString), m_MountPrefix(kMemString), m_LegacyWebShift(false),
      m_Cache(kMemFile), m_NextStamp(0), m_Decompressors{}
{
}

ArchiveReader::~ArchiveReader()
{
    if (m_LegacyDirectoryStream != nullptr)
        DeleteLabelled(m_LegacyDirectoryStream, kMemFile);
    m_LegacyDirectoryStream = nullptr;
    FreeCacheEntries();
    for (Decompressor*& decompressor : m_Decompressors)
    {
        DestroyDecompressor(decompressor, kMemFile);
        decompressor = nullptr;
    }
    if (m_FileOpen)
        m_File.Close();
    m_FileOpen = false;
}

void ArchiveReader::AddRef()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void ArchiveReader::Release()
{
    // acq_rel: the last holder must see every other holder's writes before destroying.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteLabelled(this, m_Label);
}

int ArchiveReader::OpenPath(const EngineString& path, uint64_t base)
{
    FileSystemEntry entry(path);
    return OpenEntry(entry, base, 1);
}

int ArchiveReader::ReadHeaderOnly(const FileSystemEntry& entry, uint64_t base)
{
    m_Entry = entry;
    m_CloseWhenUnused = 1;
    if (!AcquireFile())
        return kArchiveReadBadData;
    bool legacyLayout = false;
    const int code = ReadHeader(base, &legacyLayout);
    ReleaseFile();
    return code;
}

int ArchiveReader::OpenEntry(const FileSystemEntry& entry, uint64_t base, int closeWhenUnused)
{
    m_Entry = entry;
    m_CloseWhenUnused = closeWhenUnused;
    if (!AcquireFile())
        return kArchiveReadBadData;
    bool legacyLayout = false;
    int code = ReadHeader(base, &legacyLayout);
    if (code == kArchiveReadOk && !legacyLayout)
        code = ReadBlockInfo(base);
    if (code == kArchiveReadOk)
    {
        // Legacy headers may leave totalSize 0: their blocks are held to the file instead.
        const uint64_t fileSize = m_File.Size();
        const uint64_t archiveSize =
            legacyLayout ? (fileSize > base ? fileSize - base : 0) : static_cast<uint64_t>(m_Header.totalSize);
        code = ValidateLayout(archiveSize);
    }
    if (code == kArchiveReadBadData)
        ReportFileError(PrintfToString("Unable to read header from archive file: %s", m_Entry.GetPath()));
    if (code != kArchiveReadOk)
    {
        ReleaseFile();
        return code;
    }
    m_DataStart = base + GetArchiveDataOffset(m_Header);
    const bool webLayout = m_Header.signature == kLegacyWebSignature;
    m_LegacyWebShift = false;
    if (webLayout && !m_Blocks.empty() && m_Blocks[0].compressedSize > kLzmaAloneLengthBytes)
    {
        m_LegacyWebShift = true;
        m_Blocks[0].compressedSize -= static_cast<uint32_t>(kLzmaAloneLengthBytes);
    }
    m_DirectoryComplete.store(!webLayout, std::memory_order_release);
    ComputeDerivedTables();
    return kArchiveReadOk;
}

int ArchiveReader::ReadHeader(uint64_t base, bool* legacyLayout)
{
    *legacyLayout = false;
    ArchiveBlockInfoCursor cursor(m_File, base, UINT64_MAX - base);
    EngineString signature(kMemString);
    int code = cursor.ReadString(signature, kLongestSignature);
    if (code != kArchiveReadOk)
        return code;
    uint32_t version = 0;
    if (signature == kLegacyArchiveSignature)
    {
        *legacyLayout = true;
        return ReadLegacyLayout(base + cursor.Position(), signature);
    }
    if (signature == kLegacyWebSignature || signature == kLegacyRawSignature)
    {
        // Version 6 of these is the current layout under an old name.
        const uint64_t afterSignature = cursor.Position();
        code = cursor.ReadU32(&version);
        if (code != kArchiveReadOk)
            return code;
        if (version != kArchiveFormatVersion)
        {
            *legacyLayout = true;
            return ReadLegacyLayout(base + afterSignature, signature);
        }
        cursor.Rewind(afterSignature);
        signature = kArchiveSignature;
    }
    else if (signature != kArchiveSignature)
    {
        return kArchiveReadBadData;
    }
    m_Header.signature = signature;
    if ((code = cursor.ReadU32(&version)) != kArchiveReadOk)
        return code;
    if (version > kArchiveFormatVersion)
        return kArchiveReadBadData;
    m_Header.formatVersion = version;
    if ((code = cursor.ReadString(m_Header.engineVersion)) != kArchiveReadOk)
        return code;
    if ((code = cursor.ReadString(m_Header.engineRevision)) != kArchiveReadOk)
        return code;
    uint64_t totalSize = 0;
    if ((code = cursor.ReadU64(&totalSize)) != kArchiveReadOk)
        return code;
    m_Header.totalSize = static_cast<int64_t>(totalSize);
    if ((code = cursor.ReadU32(&m_Header.compressedBlockInfoSize)) != kArchiveReadOk)
        return code;
    if ((code = cursor.ReadU32(&m_Header.uncompressedBlockInfoSize)) != kArchiveReadOk)
        return code;
    if (m_Header.compressedBlockInfoSize > m_Header.uncompressedBlockInfoSize)
        return kArchiveReadBadData;
    if ((code = cursor.ReadU32(&m_Header.flags)) != kArchiveReadOk)
        return code;
    if (m_Header.totalSize < 0)
        return kArchiveReadBadData;
    return kArchiveReadOk;
}

int ArchiveReader::ReadLegacyLayout(uint64_t afterSignature, const EngineString& signature)
{
    m_Header.signature = signature;
    m_Header.flags &= ~0x7Fu;
    if (signature == kLegacyArchiveSignature)
        m_Header.flags |= kArchiveHasDirectory;
    if (afterSignature > static_cast<uint64_t>(INT64_MAX) ||
        !m_File.Seek(static_cast<int64_t>(afterSignature), kFileOriginBegin))
        return kArchiveReadIncomplete;
    m_Nodes.clear();
    if (signature == kLegacyWebSignature)
        return ReadLegacyWebHeader(m_File, m_Header, m_Blocks);
    return ReadLegacyArchiveHeader(m_File, m_Header, m_Blocks, m_Nodes);
}

int ArchiveReader::ReadBlockInfo(uint64_t base)
{
    uint64_t offset = 0;
    if (!GetArchiveBlockInfoOffset(m_Header, &offset))
        return kArchiveReadIncomplete;
    const uint64_t headerSize = GetArchiveHeaderSize(m_Header);
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    // The section must lie after the header and inside the archive.
    if (atEnd && (static_cast<uint64_t>(m_Header.totalSize) < headerSize + m_Header.compressedBlockInfoSize))
        return kArchiveReadBadData;
    const uint32_t kind = GetArchiveBlockInfoKind(m_Header);
    if (kind == kCompressionNone)
    {
        if (m_Header.compressedBlockInfoSize != m_Header.uncompressedBlockInfoSize)
            return kArchiveReadBadData;
        ArchiveBlockInfoCursor cursor(m_File, base + offset, m_Header.uncompressedBlockInfoSize);
        return ParseBlockInfo(cursor);
    }

    Decompressor* decompressor = GetDecompressor(kind);
    if (decompressor == nullptr)
        return kArchiveReadBadData;
    const uint64_t stored = m_Header.compressedBlockInfoSize;
    const uint64_t unpacked = m_Header.uncompressedBlockInfoSize;
    // A section larger than what the file still holds is corrupt: nothing is
    // reserved for it.
    const uint64_t fileSize = m_File.Size();
    if (base + offset > fileSize || stored > fileSize - (base + offset))
        return kArchiveReadBadData;
    uint8_t stackInput[kStackBlockInfoLimit];
    uint8_t stackOutput[kStackBlockInfoLimit];
    uint8_t* input =
        stored < kStackBlockInfoLimit
            ? stackInput
            : static_cast<uint8_t*>(AllocateMemory(stored, 16, kMemTempAlloc, kAllocateMayFail, "", __LINE__));
    uint8_t* output =
        unpacked < kStackBlockInfoLimit
            ? stackOutput
            : static_cast<uint8_t*>(AllocateMemory(unpacked, 16, kMemTempAlloc, kAllocateMayFail, "", __LINE__));
    int code = kArchiveReadOk;
    if (input == nullptr || output == nullptr)
        code = kArchiveReadBadData;
    uint64_t got = 0;
    if (code == kArchiveReadOk && (!m_File.ReadAt(base + offset, stored, input, &got) || got != stored))
        code = kArchiveReadIncomplete;
    uint64_t srcSize = stored;
    uint64_t dstSize = unpacked;
    if (code == kArchiveReadOk && (!decompressor->Decompress(input, &srcSize, output, &dstSize) || dstSize != unpacked))
        code = kArchiveReadIncomplete;
    if (code == kArchiveReadOk)
    {
        FileSystemEntry memoryEntry;
        MakeMemoryBufferEntry(memoryEntry, kMemTempAlloc, kFileRead, output, unpacked, false);
        OpenFileAccess memoryFile;
        if (!memoryFile.Open(memoryEntry, kFileRead, 0))
        {
            code = kArchiveReadBadData;
        }
        else
        {
            ArchiveBlockInfoCursor cursor(memoryFile, 0, unpacked);
            code = ParseBlockInfo(cursor);
        }
        memoryFile.Close();
    }
    if (input != nullptr && input != stackInput)
        FreeMemory(input, kMemTempAlloc);
    if (output != nullptr && output != stackOutput)
        FreeMemory(output, kMemTempAlloc);
    return code;
}

int ArchiveReader::ParseBlockInfo(ArchiveBlockInfoCursor& cursor)
{
    int code = cursor.ReadBytes(m_DataHash, kArchiveDataHashSize);
    uint32_t blockCount = 0;
    if (code == kArchiveReadOk)
        code = cursor.ReadU32(&blockCount);
    if (code != kArchiveReadOk)
        return code;
    // Counts are checked against the bytes left before anything is reserved.
    if (uint64_t(blockCount) * kArchiveBlockEntrySize > cursor.Remaining())
        return kArchiveReadBadData;
    m_Blocks.clear();
    if (!m_Blocks.reserve(blockCount))
        return kArchiveReadBadData;
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        ArchiveBlock block;
        if ((code = cursor.ReadU32(&block.uncompressedSize)) != kArchiveReadOk ||
            (code = cursor.ReadU32(&block.compressedSize)) != kArchiveReadOk ||
            (code = cursor.ReadU16(&block.flags)) != kArchiveReadOk)
            return code;
        m_Blocks.push_back(block);
    }
    m_Nodes.clear();
    if ((m_Header.flags & kArchiveHasDirectory) == 0)
        return kArchiveReadOk;
    uint32_t nodeCount = 0;
    if ((code = cursor.ReadU32(&nodeCount)) != kArchiveReadOk)
        return code;
    if (uint64_t(nodeCount) * kArchiveNodeFixedSize > cursor.Remaining())
        return kArchiveReadBadData;
    if (!m_Nodes.reserve(nodeCount))
        return kArchiveReadBadData;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        uint64_t offset = 0;
        uint64_t size = 0;
        if ((code = cursor.ReadU64(&offset)) != kArchiveReadOk || (code = cursor.ReadU64(&size)) != kArchiveReadOk ||
            (code = cursor.ReadU32(&node.flags)) != kArchiveReadOk ||
            (code = cursor.ReadString(node.path)) != kArchiveReadOk)
            return code;
        node.offset = static_cast<int64_t>(offset);
        node.size = static_cast<int64_t>(size);
        if (!m_Nodes.push_back(node))
            return kArchiveReadBadData;
    }
    return kArchiveReadOk;
}

int ArchiveReader::ValidateLayout(uint64_t archiveSize) const
{
    uint64_t dataSize = 0;
    uint64_t storedSize = 0;
    for (const ArchiveBlock& block : m_Blocks)
    {
        // Sums of 32-bit sizes over at most 2^32 blocks cannot overflow 64 bits.
        dataSize += block.uncompressedSize;
        storedSize += block.compressedSize;
        const bool streamed = (block.flags & kArchiveBlockStreamed) != 0;
        if (GetArchiveBlockKind(block) == kCompressionNone && !streamed &&
            block.compressedSize != block.uncompressedSize)
            return kArchiveReadBadData;
    }
    // The stored blocks lie inside totalSize.
    const uint64_t blocksEnd = GetArchiveDataOffset(m_Header) + storedSize;
    const uint64_t blocksLimit =
        (m_Header.flags & kArchiveBlockInfoAtEnd) != 0 ? archiveSize - m_Header.compressedBlockInfoSize : archiveSize;
    if (blocksEnd > blocksLimit)
        return kArchiveReadBadData;
    // Node ranges lie in the data space.
    for (const ArchiveNode& node : m_Nodes)
    {
        if (node.offset < 0 || node.size < 0)
            return kArchiveReadBadData;
        const uint64_t offset = static_cast<uint64_t>(node.offset);
        const uint64_t size = static_cast<uint64_t>(node.size);
        if (size > dataSize || offset > dataSize - size)
            return kArchiveReadBadData;
    }
    return kArchiveReadOk;
}

void ArchiveReader::ComputeDerivedTables()
{
    m_UncompressedStarts.clear();
    m_CompressedStarts.clear();
    m_UncompressedStarts.reserve(m_Blocks.size() + 1);
    m_CompressedStarts.reserve(m_Blocks.size() + 1);
    uint64_t uncompressed = 0;
    uint64_t compressed = 0;
    m_UncompressedStarts.push_back(0);
    m_CompressedStarts.push_back(0);
    uint32_t largestWhole = kMaxBlockSizeEstimateStart;
    float smallestRatio = 1.0f;
    bool haveRatio = false;
    for (const ArchiveBlock& block : m_Blocks)
    {
        uncompressed += block.uncompressedSize;
        compressed += block.compressedSize;
        m_UncompressedStarts.push_back(uncompressed);
        m_CompressedStarts.push_back(compressed);
        if ((block.flags & kArchiveBlockStreamed) == 0 && block.compressedSize > largestWhole)
            largestWhole = block.compressedSize;
        // Empty blocks would make the ratio 0 or NaN: they say nothing of compression.
        if (block.uncompressedSize == 0 || block.compressedSize == 0)
            continue;
        const float ratio = static_cast<float>(block.compressedSize) / static_cast<float>(block.uncompressedSize);
        if (!haveRatio || ratio < smallestRatio)
            smallestRatio = ratio;
        haveRatio = true;
    }
    const float estimate = static_cast<float>(largestWhole) / (haveRatio ? smallestRatio : 1.0f);
    // Converting a value beyond uint32 (or inf) is undefined: clamp first.
    m_MaxBlockSizeEstimate = !(estimate < 4294967295.0f) ? 0xFFFFFFFFu : static_cast<uint32_t>(estimate);
}

uint64_t ArchiveReader::GetDataSize() const
{
    return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back();
}

bool ArchiveReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveBlock& block : m_Blocks)
        if ((block.flags & kArchiveBlockStreamed) != 0 && GetArchiveBlockKind(block) != kCompressionNone)
            return true;
    return false;
}

const ArchiveNode* ArchiveReader::FindNode(const char* path) const
{
    for (const ArchiveNode& node : m_Nodes)
        if (node.path == path)
            return &node;
    return nullptr;
}

bool ArchiveReader::EnumerateNodes(const EngineString& prefix, FileEntryInfoList* out, uint32_t filterFlags) const
{
    if (out == nullptr)
        return false;
    bool matched = false;
    for (const ArchiveNode& node : m_Nodes)
    {
        if (!prefix.empty())
        {
            const bool matches = std::strncmp(node.path.c_str(), prefix.c_str(), prefix.size()) == 0;
            // The directory is sorted by path: the matches are one run.
            if (!matches)
            {
                if (matched)
                    break;
                continue;
            }
            matched = true;
        }
        if (SkippedByFilter(FileNamePart(node.path), filterFlags))
            continue;
        out->Append(node.path.c_str(), DateTime(), false, false, false);
    }
    return true;
}

bool ArchiveReader::OpenFile()
{
    m_FileOpen = m_File.Open(m_Entry, kFileRead, 0);
    if (!m_FileOpen)
        m_File.Close();
    return m_FileOpen;
}

bool ArchiveReader::AcquireFile()
{
    Mutex::AutoLock lock(m_FileMutex);
    ++m_FileUseCount;
    if (m_FileUseCount == 1 || !m_FileOpen)
    {
        if (!OpenFile())
        {
            ReportFileError(PrintfToString("Unable to open archive file: %s", m_Entry.GetPath()));
            return false;
        }
    }
    return true;
}

void ArchiveReader::ReleaseFile()
{
    if (m_CloseWhenUnused == 0)
        return;
    Mutex::AutoLock lock(m_FileMutex);
    if (m_FileUseCount == 0)
        return;
    --m_FileUseCount;
    if (m_FileUseCount != 0)
        return;
    if (m_FileOpen)
        m_File.Close();
    m_FileOpen = false;
    // An accessor that lives for one opening (an entry over memory) is gone
    // now: forget it, so a later acquisition fails instead of reaching it.
    if (m_File.GetEntry().GetAccessor() == nullptr)
        m_Entry.SetAccessor(nullptr);
    // Callers bring the count to 0 only when none of their reads is running.
    FreeCacheEntries();
}

size_t ArchiveReader::GetCacheEntryCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_Cache.size();
}

Decompressor* ArchiveReader::GetDecompressor(uint32_t kind)
{
    if (kind == kCompressionNone || kind >= kCompressionKindCount)
        return nullptr;
    Mutex::AutoLock lock(m_DecompressorMutex);
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(static_cast<CompressionKind>(kind), kMemFile);
    return m_Decompressors[kind];
}

void ArchiveReader::FreeCacheEntry(ArchiveBlockCacheEntry* entry)
{
    if (entry->streamState != nullptr && entry->blockIndex < m_Blocks.size())
    {
        Decompressor* decompressor = GetDecompressor(GetArchiveBlockKind(m_Blocks[entry->blockIndex]));
        if (decompressor != nullptr)
            decompressor->DestroyStreamState(entry->streamState);
    }
    entry->streamState = nullptr;
    DeleteLabelled(entry, kMemFile);
}

void ArchiveReader::FreeCacheEntries()
{
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        FreeCacheEntry(entry);
    m_Cache.clear();
}

bool ArchiveReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_UncompressedStarts.empty() || m_Blocks.empty())
        return false;
    if (position >= GetDataSize())
        return false;
    // The first start above the position, minus one.
    size_t low = 0;
    size_t high = m_Blocks.size();
    while (low + 1 < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_UncompressedStarts[middle] <= position)
            low = middle;
        else
            high = middle;
    }
    if (size == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    for (size_t block = low; block < m_Blocks.size() && total < size; ++block)
    {
        const uint64_t offset = block == low ? position - m_UncompressedStarts[block] : 0;
        uint64_t want = m_Blocks[block].uncompressedSize - offset;
        if (want > size - total)
            want = size - total;
        uint64_t got = 0;
        if (!ReadFromBlock(static_cast<uint32_t>(block), offset, want, out + total, &got))
            return false;
        if (got == 0)
            break;
        total += got;
    }
    if (total > 0 && !m_DirectoryComplete.load(std::memory_order_acquire))
        GatherLegacyDirectory(position, buffer, total);
    if (bytesRead != nullptr)
        *bytesRead = total;
    return true;
}

void ArchiveReader::GatherLegacyDirectory(uint64_t position, const void* data, uint64_t size)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_DirectoryComplete.load(std::memory_order_relaxed))
        return;
    if (position == 0)
    {
        // Most readers take the whole directory in their first read: parse it in place.
        ContiguousMemoryFileData* bytes = new (kMemTempAlloc, 16, __FILE__, __LINE__)
            ContiguousMemoryFileData(kMemTempAlloc, const_cast<void*>(data), size, false);
        InMemoryFile view(kMemTempAlloc, bytes, kFileRead);
        bytes->Release();
        if (ParseLegacyDirectory(view))
            return;
    }
    if (m_LegacyDirectoryStream == nullptr)
    {
        BlockedMemoryFileData* blocks =
            new (kMemFile, 16, __FILE__, __LINE__) BlockedMemoryFileData(kMemFile, kLegacyDirectoryBlockSize);
        m_LegacyDirectoryStream = new (kMemFile, 16, __FILE__, __LINE__) InMemoryFile(kMemFile, blocks, kFileReadWrite);
        blocks->Release();
    }
    InMemoryFile& stream = *m_LegacyDirectoryStream;
    const uint64_t gathered = stream.Size();
    // Only bytes that continue what is gathered help; a later range would leave a hole.
    if (position > gathered || position + size <= gathered)
        return;
    uint64_t written = 0;
    if (!stream.WriteAt(position, size, data, &written) || !stream.Seek(0, kFileOriginBegin))
        return;
    if (ParseLegacyDirectory(stream))
    {
        DeleteLabelled(m_LegacyDirectoryStream, kMemFile);
        m_LegacyDirectoryStream = nullptr;
    }
}

bool ArchiveReader::ParseLegacyDirectory(StreamFile& stream)
{
    FileSystemEntry entry;
    if (!MakeStreamFileEntry(entry, kMemTempAlloc, &stream, false))
        return false;
    OpenFileAccess access;
    if (!access.Open(entry, kFileRead, 0))
        return false;
    // Nobody looks up nodes before the directory is complete, so a partial parse may fill them.
    const bool parsed = access.Seek(0, kFileOriginBegin) && ReadLegacyDirectory(access, m_Nodes) == kArchiveReadOk;
    access.Close();
    if (!parsed)
        return false;
    m_DirectoryComplete.store(true, std::memory_order_release);
    return true;
}

bool ArchiveReader::ReadFromBlock(uint32_t blockIndex, uint64_t offset, uint64_t n, uint8_t* buffer, uint64_t* got)
{
    const ArchiveBlock& block = m_Blocks[blockIndex];
    *got = 0;
    if (GetArchiveBlockKind(block) == kCompressionNone)
    {
        uint64_t read = 0;
        Mutex::AutoLock lock(m_FileMutex);
        const bool ok =
            m_FileOpen && m_File.ReadAt(m_DataStart + m_CompressedStarts[blockIndex] + offset, n, buffer, &read);
        *got = ok ? read : 0;
        return ok && read == n;
    }
    int code = 0;
    ArchiveBlockCacheEntry* entry = FindCached(blockIndex, offset);
    if (entry == nullptr)
        entry = AcquireEntry(blockIndex, &code);
    if (entry == nullptr)
        return code >= 0;
    const bool streamed = (block.flags & kArchiveBlockStreamed) != 0;
    uint64_t copied = 0;
    while (copied < n)
    {
        const uint64_t at = offset + copied;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->output.size();
        if (at >= entry->windowStart && at < windowEnd)
        {
            uint64_t take = windowEnd - at;
            if (take > n - copied)
                take = n - copied;
            std::memcpy(buffer + copied, entry->output.data() + (at - entry->windowStart), static_cast<size_t>(take));
            copied += take;
            continue;
        }
        // After an incomplete decode the bytes it did produce are copied, then the read stops.
        if (!streamed || code != 0)
            break;
        code = DecodeNextWindow(*entry);
        if (code < 0 || entry->output.empty())
            break;
    }
    if (code < 0 && streamed)
    {
        // A failed decode leaves the entry with no block: the next read starts afresh.
        Mutex::AutoLock lock(m_CacheMutex);
        Retarget(*entry, kNoBlock);
    }
    entry->useCount.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        entry->busy.store(0, std::memory_order_release);
    *got = copied;
    return code >= 0;
}

ArchiveBlockCacheEntry* ArchiveReader::FindCached(uint32_t blockIndex, uint64_t offset)
{
    const bool streamed = (m_Blocks[blockIndex].flags & kArchiveBlockStreamed) != 0;
    m_CacheMutex.Lock();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->blockIndex != blockIndex)
            continue;
        if (!streamed)
        {
            // Counted before the mutex is left, so no chooser can retarget it meanwhile.
            entry->useCount.fetch_add(1, std::memory_order_acq_rel);
            m_CacheMutex.Unlock();
            while (entry->busy.load(std::memory_order_acquire) != 0)
                SleepSeconds(0.01);
            m_CacheMutex.Lock();
            if (entry->blockIndex != blockIndex)
            {
                entry->useCount.fetch_sub(1, std::memory_order_acq_rel);
                m_CacheMutex.Unlock();
                return nullptr;
            }
            entry->stamp = m_NextStamp++;
            m_CacheMutex.Unlock();
            return entry;
        }
        int expected = 0;
        if (!entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            continue;
        if (entry->windowStart <= offset && offset <= uint64_t(entry->windowStart) + entry->output.size())
        {
            entry->useCount.fetch_add(1, std::memory_order_acq_rel);
            entry->stamp = m_NextStamp++;
            m_CacheMutex.Unlock();
            return entry;
        }
        entry->busy.store(0, std::memory_order_release);
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

ArchiveBlockCacheEntry* ArchiveReader::AcquireEntry(uint32_t blockIndex, int* code)
{
    const bool streamed = (m_Blocks[blockIndex].flags & kArchiveBlockStreamed) != 0;
    ArchiveBlockCacheEntry* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        for (ArchiveBlockCacheEntry* entry : m_Cache)
        {
            if (entry->useCount.load(std::memory_order_acquire) != 0)
                continue;
            int expected = 0;
            if (!entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acquire))
                continue;
            if (chosen == nullptr || entry->stamp < chosen->stamp)
            {
                if (chosen != nullptr)
                    chosen->busy.store(0, std::memory_order_release);
                chosen = entry;
            }
            else
            {
                entry->busy.store(0, std::memory_order_release);
            }
        }
        if (chosen == nullptr)
        {
            chosen = new (kMemFile, 16, "", __LINE__) ArchiveBlockCacheEntry();
            if (chosen == nullptr || !m_Cache.push_back(chosen))
            {
                if (chosen != nullptr)
                    DeleteLabelled(chosen, kMemFile);
                *code = kArchiveReadBadData;
                return nullptr;
            }
            chosen->stamp = m_NextStamp++;
            chosen->busy.store(1, std::memory_order_relaxed);
        }
        Retarget(*chosen, blockIndex);
        chosen->useCount.store(1, std::memory_order_release);
    }
    // Decoding runs outside both mutexes; busy keeps other threads out.
    const int result = streamed ? DecodeNextWindow(*chosen) : DecodeWholeBlock(*chosen);
    *code = result;
    if (result == 0 || (streamed && result == 1))
    {
        if (!streamed)
            chosen->busy.store(0, std::memory_order_release);
        return chosen;
    }
    Mutex::AutoLock lock(m_CacheMutex);
    Retarget(*chosen, kNoBlock);
    chosen->useCount.fetch_sub(1, std::memory_order_acq_rel);
    chosen->busy.store(0, std::memory_order_release);
    return nullptr;
}

void ArchiveReader::Retarget(ArchiveBlockCacheEntry& entry, uint32_t blockIndex)
{
    const bool newStreamed = blockIndex != kNoBlock && (m_Blocks[blockIndex].flags & kArchiveBlockStreamed) != 0;
    const uint32_t newKind = blockIndex != kNoBlock ? GetArchiveBlockKind(m_Blocks[blockIndex]) : kCompressionNone;
    if (entry.streamState != nullptr && entry.blockIndex != kNoBlock)
    {
        const uint32_t oldKind = GetArchiveBlockKind(m_Blocks[entry.blockIndex]);
        if (!newStreamed || newKind != oldKind)
        {
            Decompressor* old = GetDecompressor(oldKind);
            if (old != nullptr)
                old->DestroyStreamState(entry.streamState);
            entry.streamState = nullptr;
        }
    }
    entry.blockIndex = blockIndex;
    entry.windowStart = 0;
    entry.output.clear();
    if (newStreamed && newKind != kCompressionNone)
    {
        Decompressor* decompressor = GetDecompressor(newKind);
        if (decompressor != nullptr && !decompressor->CreateStreamState(&entry.streamState))
            entry.streamState = nullptr;
    }
    entry.input.clear();
    entry.inputConsumed = 0;
    entry.inputTotal = 0;
    entry.stamp = m_NextStamp++;
}

int ArchiveReader::RawRead(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (!m_FileOpen)
        return -2;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (m_LegacyWebShift && position < kLzmaPropertyBytes)
    {
        // The property bytes are where they lie; everything after them sits 8 bytes later.
        uint64_t head = kLzmaPropertyBytes - position;
        if (head > size)
            head = size;
        uint64_t got = 0;
        if (!m_File.ReadAt(m_DataStart + position, head, out, &got))
            return -2;
        if (got != head)
            return kArchiveReadIncomplete;
        out += head;
        position += head;
        size -= head;
        if (size == 0)
            return 0;
    }
    const uint64_t shift = m_LegacyWebShift ? kLzmaAloneLengthBytes : 0;
    uint64_t got = 0;
    if (!m_File.ReadAt(m_DataStart + position + shift, size, out, &got))
        return -2;
    return got == size ? 0 : kArchiveReadIncomplete;
}

bool ArchiveReader::FileHoldsStoredBytes(uint64_t position, uint64_t size)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (!m_FileOpen)
        return false;
    // The web layout's length bytes lie between the property bytes and the rest.
    const uint64_t shift = m_LegacyWebShift && position + size > kLzmaPropertyBytes ? kLzmaAloneLengthBytes : 0;
    const uint64_t fileSize = m_File.Size();
    const uint64_t start = m_DataStart + shift;
    return start <= fileSize && position <= fileSize - start && size <= fileSize - start - position;
}

int ArchiveReader::DecodeWholeBlock(ArchiveBlockCacheEntry& entry)
{
    const ArchiveBlock& block = m_Blocks[entry.blockIndex];
    const uint32_t kind = GetArchiveBlockKind(block);
    Decompressor* decompressor = GetDecompressor(kind);
    if (decompressor == nullptr && kind != kCompressionNone)
        return kArchiveReadBadData;
    const uint64_t start = m_CompressedStarts[entry.blockIndex];
    // Checked before anything is reserved: a hostile table can claim gigabytes.
    if (!FileHoldsStoredBytes(start, block.compressedSize))
        return kArchiveReadBadData;
    if (!entry.output.resize_uninitialized(block.uncompressedSize, true))
        return kArchiveReadBadData;
    if (block.compressedSize != block.uncompressedSize)
    {
        if (!entry.input.resize_uninitialized(block.compressedSize, true))
            return kArchiveReadBadData;
        const int read = RawRead(start, block.compressedSize, entry.input.data());
        if (read != 0)
            return read;
        uint64_t srcSize = block.compressedSize;
        uint64_t dstSize = block.uncompressedSize;
        if (decompressor == nullptr ||
            !decompressor->Decompress(entry.input.data(), &srcSize, entry.output.data(), &dstSize) ||
            dstSize != block.uncompressedSize)
            return kArchiveReadBadData;
        // The compressed bytes are not needed once decoded.
        entry.input.clear();
    }
    else
    {
        // Stored bytes, whatever the kind says: the decoder never sees them.
        const int read = RawRead(start, block.compressedSize, entry.output.data());
        if (read != 0)
            return read;
    }
    entry.windowStart = 0;
    return kArchiveReadOk;
}

int ArchiveReader::DecodeNextWindow(ArchiveBlockCacheEntry& entry)
{
    const ArchiveBlock& block = m_Blocks[entry.blockIndex];
    entry.windowStart += static_cast<uint32_t>(entry.output.size());
    uint32_t length = block.uncompressedSize - entry.windowStart;
    if (length > kStreamWindowSize)
        length = kStreamWindowSize;
    if (!entry.output.resize_uninitialized(length, true))
        return kArchiveReadBadData;
    if (length == 0)
        return kArchiveReadOk;
    const uint32_t kind = GetArchiveBlockKind(block);
    // Kind 0 never gets here: stored blocks are read raw.
    Decompressor* decompressor = GetDecompressor(kind);
    const bool lastWindow = uint64_t(entry.windowStart) + length == block.uncompressedSize;
    const uint64_t start = m_CompressedStarts[entry.blockIndex];
    uint32_t produced = 0;
    int result = kArchiveReadIncomplete;
    for (;;)
    {
        if (entry.inputConsumed == entry.input.size() && entry.inputTotal < block.compressedSize)
        {
            uint32_t chunk = block.compressedSize - entry.inputTotal;
            if (chunk > kStreamWindowSize)
                chunk = kStreamWindowSize;
            if (!entry.input.resize_uninitialized(chunk, true))
            {
                result = kArchiveReadBadData;
                break;
            }
            const int read = RawRead(start + entry.inputTotal, chunk, entry.input.data());
            if (read != 0)
            {
                // Nothing of the chunk is held: the next window reads it again.
                entry.input.clear();
                entry.inputConsumed = 0;
                result = read;
                break;
            }
            entry.inputTotal += chunk;
            entry.inputConsumed = 0;
        }
        const uint32_t unconsumed = static_cast<uint32_t>(entry.input.size()) - entry.inputConsumed;
        const bool finish = uint64_t(entry.inputTotal) + unconsumed == block.compressedSize && lastWindow;
        uint64_t in = unconsumed;
        uint64_t out = length - produced;
        if (decompressor == nullptr || entry.streamState == nullptr)
        {
            result = kArchiveReadBadData;
            break;
        }
        else if (unconsumed > 0 || finish)
        {
            // The finishing call has no input, but the decoder still gets a real address.
            static const uint8_t kNoInput = 0;
            const uint8_t* source = unconsumed > 0 ? entry.input.data() + entry.inputConsumed : &kNoInput;
            if (!decompressor->DecompressStream(entry.streamState, source, &in, entry.output.data() + produced, &out,
                                                finish))
            {
                result = kArchiveReadBadData;
                break;
            }
        }
        else
        {
            break;
        }
        if (in == 0 && out == 0)
            break;
        entry.inputConsumed += static_cast<uint32_t>(in);
        produced += static_cast<uint32_t>(out);
        if (produced == length)
        {
            result = kArchiveReadOk;
            break;
        }
    }
    entry.output.resize_uninitialized(produced);
    return result;
}
