#include "Runtime/Files/Archive/ArchiveWriter.h"

#include <cstring>

#include "Runtime/Core/Crc32.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kCopyPieceSize = 32768;

void PutU16(uint8_t*& out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
    out += 2;
}

void PutU32(uint8_t*& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        *out++ = static_cast<uint8_t>(value >> (i * 8));
}

void PutU64(uint8_t*& out, uint64_t value)
{
    for (int i = 7; i >= 0; --i)
        *out++ = static_cast<uint8_t>(value >> (i * 8));
}

void PutString(uint8_t*& out, const EngineString& text)
{
    std::memcpy(out, text.c_str(), text.size());
    out += text.size();
    *out++ = 0;
}

// A TempAlloc buffer freed on every way out.
class TempBuffer
{
public:
    explicit TempBuffer(uint64_t size)
        : m_Data(static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(size > 0 ? size : 1), 16, kMemTempAlloc)))
    {
    }
    ~TempBuffer() { FreeMemory(m_Data, kMemTempAlloc); }
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};
} // namespace

ArchiveWriter::ArchiveWriter()
    : m_Path(kMemString), m_DataHash{}, m_Blocks(kMemFile), m_Nodes(kMemFile), m_TotalUncompressed(0),
      m_TotalCompressed(0), m_Crc(0), m_Level(5), m_ChunkSize(0), m_Compressor(nullptr), m_StreamState(nullptr),
      m_StreamStateLevel(0), m_Chunk(kMemDynamicArray), m_ChunkView(nullptr), m_ChunkViewSize(0),
      m_Compressed(kMemDynamicArray), m_BlockOpen(false), m_BlockInfoAtStart(false)
{
}

ArchiveWriter::~ArchiveWriter()
{
    DropCompressor();
    m_File.Close();
}

void ArchiveWriter::DropCompressor()
{
    if (m_Compressor != nullptr && m_StreamState != nullptr)
        m_Compressor->DestroyStreamState(m_StreamState);
    m_StreamState = nullptr;
    DestroyCompressor(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

void ArchiveWriter::LogBeginBlockMissing() const
{
    ReportFileError(PrintfToString("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str()));
}

void ArchiveWriter::ClearBuffer()
{
    m_Chunk.clear();
    m_ChunkView = nullptr;
    m_ChunkViewSize = 0;
}

bool ArchiveWriter::AppendToBuffer(const uint8_t* data, uint64_t size)
{
    const size_t old = m_Chunk.size();
    if (!m_Chunk.resize_uninitialized(old + static_cast<size_t>(size)))
        return false;
    std::memcpy(m_Chunk.data() + old, data, static_cast<size_t>(size));
    return true;
}

bool ArchiveWriter::WriteAll(const void* data, uint64_t size)
{
    uint64_t written = 0;
    return m_File.Write(size, data, &written) && written == size;
}

bool ArchiveWriter::ReserveHeader(const char* path)
{
    if (!m_File.SetLength(GetArchiveHeaderSize(m_Header)) || !m_File.Seek(0, kFileOriginEnd))
    {
        ReportFileError(PrintfToString("Unable to reserve header in the archive file: '%s'", path));
        return false;
    }
    return true;
}

bool ArchiveWriter::Open(const EngineString& path, bool blockInfoAtStart)
{
    m_File.Close();
    DropCompressor();
    ClearBuffer();
    m_Path = path;
    m_NodeIndex.clear();
    m_NodeRanges.clear();
    m_Nodes.clear();
    m_Blocks.clear();
    std::memset(m_DataHash, 0, sizeof(m_DataHash));
    m_TotalUncompressed = 0;
    m_TotalCompressed = 0;
    m_Header = ArchiveHeader();
    m_BlockOpen = false;
    m_BlockInfoAtStart = blockInfoAtStart;
    if (!blockInfoAtStart)
        m_Header.flags |= kArchiveBlockInfoAtEnd;
    m_Crc = blockInfoAtStart ? Crc32Initial() : 0;
    EngineString target = path;
    if (blockInfoAtStart)
        target.append(".tmp");
    if (!m_File.OpenPath(target.c_str(), kFileWrite, 0))
    {
        ReportFileError(PrintfToString("Unable to open archive file for writing: '%s'", target.c_str()));
        return false;
    }
    if (!blockInfoAtStart)
        return ReserveHeader(path.c_str());
    return true;
}

bool ArchiveWriter::BeginBlock(CompressionKind kind, int level, uint64_t chunkSize)
{
    return BeginBlockGeneral(false, kind, level, chunkSize);
}

bool ArchiveWriter::BeginStreamedBlock(CompressionKind kind, int level)
{
    return BeginBlockGeneral(true, kind, level, kMaxBlockUncompressedSize);
}

bool ArchiveWriter::BeginBlockGeneral(bool streamed, CompressionKind kind, int level, uint64_t chunkSize)
{
    if (m_BlockOpen && !FlushBlock(true))
        return false;
    // A chunk must fit the 32-bit size field and hold at least one byte.
    if (!streamed && (chunkSize == 0 || chunkSize > kMaxBlockUncompressedSize))
    {
        ReportFileError(PrintfToString("Invalid chunk size %llu for the archive '%s'!",
                                   static_cast<unsigned long long>(chunkSize), m_Path.c_str()));
        return false;
    }
    if (m_Compressor != nullptr && m_Compressor->GetKind() != kind)
        DropCompressor();
    m_Level = level;
    m_ChunkSize = chunkSize;
    if (kind != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(kind, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && (m_StreamState == nullptr || m_StreamStateLevel != level))
    {
        if (m_StreamState != nullptr)
            m_Compressor->DestroyStreamState(m_StreamState);
        m_StreamState = nullptr;
        if (!m_Compressor->CreateStreamState(&m_StreamState, level))
        {
            m_StreamState = nullptr;
            return false;
        }
        m_StreamStateLevel = level;
    }
    m_Block = ArchiveBlock();
    m_Block.flags = static_cast<uint16_t>((static_cast<uint32_t>(kind) & kArchiveBlockCompressionMask) |
                                          (streamed ? static_cast<uint32_t>(kArchiveBlockStreamed) : 0u));
    m_BlockOpen = true;
    return true;
}

bool ArchiveWriter::AddData(const void* data, uint64_t size)
{
    if (!m_BlockOpen)
    {
        LogBeginBlockMissing();
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (IsStreamedBlock())
    {
        if (Buffered() != 0)
        {
            ReportFileError(
                PrintfToString("Compression buffer must not be used for the streamed block!"));
            return false;
        }
        // Pieces never pass the 32-bit uncompressed size of one block.
        while (size > 0)
        {
            const uint64_t room = kMaxBlockUncompressedSize - m_Block.uncompressedSize;
            const uint64_t n = size < room ? size : room;
            m_ChunkView = bytes;
            m_ChunkViewSize = n;
            const bool ended = n == room;
            const bool ok = StreamCompress(ended);
            ClearBuffer();
            if (!ok)
                return false;
            bytes += n;
            size -= n;
        }
        return true;
    }
    while (size > 0)
    {
        const uint64_t buffered = Buffered();
        const uint64_t space = m_ChunkSize - buffered;
        const uint64_t n = size < space ? size : space;
        if (buffered == 0 && n == m_ChunkSize)
        {
            // A whole chunk is compressed from the caller's memory.
            m_ChunkView = bytes;
            m_ChunkViewSize = n;
        }
        else if (!AppendToBuffer(bytes, n))
            return false;
        bytes += n;
        size -= n;
        if (Buffered() == m_ChunkSize)
        {
            const bool ok = CompressChunk();
            ClearBuffer();
            if (!ok)
                return false;
        }
    }
    return true;
}

bool ArchiveWriter::CompressChunk()
{
    const uint64_t n = Buffered();
    if (n == 0)
        return true;
    const uint8_t* source = BufferedData();
    if (m_BlockInfoAtStart)
        m_Crc = Crc32Update(m_Crc, source, static_cast<size_t>(n));
    const uint8_t* chosen = source;
    uint64_t chosenSize = n;
    uint32_t kind = kCompressionNone;
    if (m_Compressor != nullptr && m_Compressed.resize_uninitialized(static_cast<size_t>(n)))
    {
        uint64_t room = n;
        if (m_Compressor->Compress(source, n, m_Compressed.data(), &room, m_Level) && room < n)
        {
            chosen = m_Compressed.data();
            chosenSize = room;
            kind = m_Compressor->GetKind();
        }
    }
    if (!WriteAll(chosen, chosenSize))
    {
        ReportFileError(PrintfToString("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    m_TotalCompressed += chosenSize;
    m_TotalUncompressed += n;
    ArchiveBlock entry(static_cast<uint32_t>(n), static_cast<uint32_t>(chosenSize),
                       static_cast<uint16_t>((m_Block.flags & ~kArchiveBlockCompressionMask) | kind));
    m_Blocks.push_back(entry);
    ClearBuffer();
    m_Block.uncompressedSize = 0;
    m_Block.compressedSize = 0;
    return true;
}

bool ArchiveWriter::StreamCompress(bool endBlock)
{
    const uint64_t n = Buffered();
    if (n == 0 && !endBlock)
        return true;
    const uint8_t* source = BufferedData();
    if (m_BlockInfoAtStart && n > 0)
        m_Crc = Crc32Update(m_Crc, source, static_cast<size_t>(n));
    uint64_t written = 0;
    if (m_Compressor != nullptr)
    {
        if (m_Compressed.size() < kStreamWindowSize && !m_Compressed.resize_uninitialized(kStreamWindowSize))
            return false;
        uint64_t consumed = 0;
        for (;;)
        {
            uint64_t inputSize = n - consumed;
            uint64_t outputSize = kStreamWindowSize;
            if (!m_Compressor->CompressStream(m_StreamState, source + consumed, &inputSize, m_Compressed.data(),
                                              &outputSize, inputSize == 0))
            {
                ReportFileError(PrintfToString("Failed to compress stream when creating archive '%s'!", m_Path.c_str()));
                return false;
            }
            consumed += inputSize;
            if (outputSize > 0 && !WriteAll(m_Compressed.data(), outputSize))
            {
                ReportFileError(PrintfToString("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
                return false;
            }
            written += outputSize;
            if (outputSize == 0 && inputSize == 0)
                break;
            if (consumed >= n && !endBlock)
                break;
        }
    }
    else if (n > 0 && !WriteAll(source, n))
    {
        ReportFileError(PrintfToString("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    else
        written = n;
    m_TotalUncompressed += n;
    m_Block.uncompressedSize += static_cast<uint32_t>(n);
    m_TotalCompressed += written;
    m_Block.compressedSize += static_cast<uint32_t>(written);
    ClearBuffer();
    if (endBlock && m_Block.uncompressedSize != 0)
    {
        m_Blocks.push_back(m_Block);
        m_Block.uncompressedSize = 0;
        m_Block.compressedSize = 0;
    }
    return true;
}

bool ArchiveWriter::FlushStreamed(bool endBlock)
{
    const uint64_t buffered = Buffered();
    const uint64_t room = kMaxBlockUncompressedSize - m_Block.uncompressedSize;
    if (buffered > room)
    {
        // The head ends this block; the rest starts the next one.
        dynamic_array<uint8_t> rest(kMemDynamicArray);
        if (!rest.resize_uninitialized(static_cast<size_t>(buffered - room)))
            return false;
        std::memcpy(rest.data(), BufferedData() + room, static_cast<size_t>(buffered - room));
        if (m_ChunkView != nullptr)
            m_ChunkViewSize = room;
        else
            m_Chunk.resize_uninitialized(static_cast<size_t>(room));
        if (!StreamCompress(true))
            return false;
        if (!AppendToBuffer(rest.data(), rest.size()))
            return false;
    }
    return StreamCompress(endBlock);
}

bool ArchiveWriter::FlushBlock(bool endBlock)
{
    if (!m_BlockOpen)
    {
        LogBeginBlockMissing();
        return false;
    }
    if (!IsStreamedBlock())
        return CompressChunk();
    return FlushStreamed(endBlock);
}

bool ArchiveWriter::AddNode(const EngineString& path, uint32_t flags, uint64_t offset, uint64_t size)
{
    if (m_NodeIndex.find(path) != m_NodeIndex.end())
    {
        ReportFileError(PrintfToString("Node '%s' already exists in the archive", path.c_str()));
        return false;
    }
    if (size > 0)
    {
        // An end past 2^64 is clamped: it still overlaps whatever follows.
        const uint64_t end = offset + size < offset ? ~0ull : offset + size;
        const size_t* clash = nullptr;
        std::map<uint64_t, size_t>::iterator next = m_NodeRanges.lower_bound(offset);
        if (next != m_NodeRanges.end() && next->first < end)
            clash = &next->second;
        else if (next != m_NodeRanges.begin())
        {
            std::map<uint64_t, size_t>::iterator previous = std::prev(next);
            const ArchiveNode& node = m_Nodes[previous->second];
            if (static_cast<uint64_t>(node.offset) + static_cast<uint64_t>(node.size) > offset)
                clash = &previous->second;
        }
        if (clash != nullptr)
        {
            ReportFileError(PrintfToString("Node '%s' overlaps with existing node '%s' in the archive", path.c_str(),
                                       m_Nodes[*clash].path.c_str()));
            return false;
        }
    }
    ArchiveNode node;
    node.offset = static_cast<int64_t>(offset);
    node.size = static_cast<int64_t>(size);
    node.flags = flags;
    node.path = path;
    if (!m_Nodes.push_back(node))
        return false;
    m_NodeIndex.emplace(path, m_Nodes.size() - 1);
    if (size > 0)
        m_NodeRanges.emplace(offset, m_Nodes.size() - 1);
    return true;
}

bool ArchiveWriter::AppendNode(const EngineString& path, uint32_t flags, uint64_t size)
{
    uint64_t offset = 0;
    if (!m_Nodes.empty())
        offset = static_cast<uint64_t>(m_Nodes.back().offset) + static_cast<uint64_t>(m_Nodes.back().size);
    return AddNode(path, flags, offset, size);
}

bool ArchiveWriter::AppendNodeWithData(const EngineString& path, uint32_t flags, const void* data, uint64_t size)
{
    return AppendNode(path, flags, size) && AddData(data, size);
}

bool ArchiveWriter::AddFile(const EngineString& sourcePath, const EngineString& nodePath, uint32_t flags)
{
    if (!m_BlockOpen)
    {
        LogBeginBlockMissing();
        return false;
    }
    FileSystemEntry source(sourcePath);
    if (source.IsDirectory())
        return AppendNode(nodePath, flags | kArchiveNodeDirectory, 0);
    const uint64_t size = source.Size();
    if (!AppendNode(nodePath, flags, size))
        return false;
    OpenFileAccess file;
    if (!file.Open(source, kFileRead, 0))
        return false;
    const uint64_t step = IsStreamedBlock() ? kStreamWindowSize : m_ChunkSize;
    uint64_t remaining = size;
    while (remaining > 0)
    {
        const uint64_t buffered = Buffered();
        if (m_ChunkView != nullptr)
            return false;
        const uint64_t want = step - buffered < remaining ? step - buffered : remaining;
        if (!m_Chunk.resize_uninitialized(static_cast<size_t>(buffered + want)))
            return false;
        uint64_t got = 0;
        if (!file.Read(want, m_Chunk.data() + buffered, &got) || got != want)
        {
            m_Chunk.resize_uninitialized(static_cast<size_t>(buffered));
            ReportFileError(PrintfToString("Failed to read data from file '%s' when adding to the archive '%s'!",
                                       sourcePath.c_str(), m_Path.c_str()));
            return false;
        }
        remaining -= want;
        if (!IsStreamedBlock() && Buffered() < m_ChunkSize)
            continue;
        if (!FlushBlock(false))
            return false;
    }
    return true;
}

bool ArchiveWriter::WriteBlockInfo()
{
    uint64_t size = 20 + 10 * static_cast<uint64_t>(m_Blocks.size()) + 4;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        size += kArchiveNodeFixedSize + m_Nodes[i].path.size();
    if (size > 0xFFFFFFFFull)
        return false;
    TempBuffer buffer(size);
    if (buffer.Get() == nullptr)
        return false;
    uint8_t* out = buffer.Get();
    std::memcpy(out, m_DataHash, kArchiveDataHashSize);
    out += kArchiveDataHashSize;
    PutU32(out, static_cast<uint32_t>(m_Blocks.size()));
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        PutU32(out, m_Blocks[i].uncompressedSize);
        PutU32(out, m_Blocks[i].compressedSize);
        PutU16(out, m_Blocks[i].flags);
    }
    PutU32(out, static_cast<uint32_t>(m_Nodes.size()));
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        PutU64(out, static_cast<uint64_t>(m_Nodes[i].offset));
        PutU64(out, static_cast<uint64_t>(m_Nodes[i].size));
        PutU32(out, m_Nodes[i].flags);
        PutString(out, m_Nodes[i].path);
    }
    if (!WriteAll(buffer.Get(), size))
        return false;
    m_Header.compressedBlockInfoSize = static_cast<uint32_t>(size);
    m_Header.uncompressedBlockInfoSize = static_cast<uint32_t>(size);
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveHasDirectory;
    m_Header.totalSize = static_cast<int64_t>(GetArchiveHeaderSize(m_Header) + size + m_TotalCompressed);
    return true;
}

bool ArchiveWriter::WriteHeader()
{
    const uint64_t size = GetArchiveHeaderSize(m_Header);
    TempBuffer buffer(size);
    if (buffer.Get() == nullptr)
        return false;
    uint8_t* out = buffer.Get();
    PutString(out, m_Header.signature);
    PutU32(out, m_Header.formatVersion);
    PutString(out, m_Header.engineVersion);
    PutString(out, m_Header.engineRevision);
    PutU64(out, static_cast<uint64_t>(m_Header.totalSize));
    PutU32(out, m_Header.compressedBlockInfoSize);
    PutU32(out, m_Header.uncompressedBlockInfoSize);
    PutU32(out, m_Header.flags);
    return WriteAll(buffer.Get(), size);
}

bool ArchiveWriter::Finalize(uint32_t* crc)
{
    const char* path = m_Path.c_str();
    if (!m_BlockOpen || !FlushBlock(true))
    {
        if (!m_BlockOpen)
            LogBeginBlockMissing();
        ReportFileError(PrintfToString("Unable to process final block of to archive file: '%s'", path));
        return false;
    }
    EngineString temporary = m_Path;
    temporary.append(".tmp");
    if (m_BlockInfoAtStart)
    {
        if (!m_File.Close())
        {
            ReportFileError(PrintfToString("Failed to close temporary archive file: '%s'", path));
            return false;
        }
        if (!m_File.OpenPath(path, kFileWrite, 0))
        {
            ReportFileError(PrintfToString("Unable to open final archive file for writing: %s", path));
            return false;
        }
        if (!ReserveHeader(path))
            return false;
        m_Crc = Crc32Final(m_Crc);
    }
    if (!WriteBlockInfo())
    {
        ReportFileError(PrintfToString("Unable to write directory to archive file: '%s'", path));
        return false;
    }
    if (m_BlockInfoAtStart)
    {
        OpenFileAccess data;
        if (!data.OpenPath(temporary.c_str(), kFileRead, 0))
        {
            ReportFileError(PrintfToString("Unable to open temporary archive file for reading: '%s'", path));
            return false;
        }
        TempBuffer piece(kCopyPieceSize);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t got = 0;
            if (piece.Get() == nullptr || !data.Read(kCopyPieceSize, piece.Get(), &got) || got == 0)
                break;
            if (!WriteAll(piece.Get(), got))
                break;
            copied += got;
        }
        if (copied != m_TotalCompressed)
        {
            ReportFileError(PrintfToString("Copying data failed when creating archive file: '%s'", path));
            return false;
        }
        data.Close();
        FileSystemEntry(temporary).Delete(false);
    }
    if (!m_File.Seek(0, kFileOriginBegin))
    {
        ReportFileError(PrintfToString("Unable to seek archive file: '%s'", path));
        return false;
    }
    if (!WriteHeader())
    {
        ReportFileError(PrintfToString("Unable to write header to archive file: '%s'", path));
        return false;
    }
    const uint64_t expected = m_TotalCompressed + m_Header.compressedBlockInfoSize + GetArchiveHeaderSize(m_Header);
    const uint64_t actual = m_File.Size();
    if (actual != expected)
    {
        ReportFileError(PrintfToString("Mismatching archive size: '%s'. Expected %llu, got %llu", path,
                                   static_cast<unsigned long long>(expected), static_cast<unsigned long long>(actual)));
        return false;
    }
    if (!m_File.Close())
    {
        ReportFileError(PrintfToString("Failed to close archive file: '%s'", path));
        return false;
    }
    m_BlockOpen = false;
    if (crc != nullptr)
        *crc = m_Crc;
    return true;
}
