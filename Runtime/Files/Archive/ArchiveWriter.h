#pragma once
// Writes an archive container: blocks opened with a compression kind take
// uncompressed data, which is cut into chunks (or one stream) and compressed
// as it comes; nodes name ranges of the data; Finalize writes the block info
// and the header. With the block info at the start the data first go to
// path + ".tmp" and a CRC-32 of the uncompressed data is kept.
#include <cstdint>
#include <map>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/OpenFileAccess.h"

class Compressor;

class ArchiveWriter
{
public:
    // Bytes per stream-compression output window and AddFile read step.
    static constexpr uint64_t kStreamWindowSize = 131072;
    static constexpr uint64_t kMaxBlockUncompressedSize = 0xFFFFFFFFull;

    ArchiveWriter();
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    bool Open(const EngineString& path, bool blockInfoAtStart);
    bool BeginBlock(CompressionKind kind, int level, uint64_t chunkSize);
    bool BeginStreamedBlock(CompressionKind kind, int level);
    bool BeginBlockGeneral(bool streamed, CompressionKind kind, int level, uint64_t chunkSize);
    bool AddData(const void* data, uint64_t size);
    bool FlushBlock(bool endBlock);
    bool AddNode(const EngineString& path, uint32_t flags, uint64_t offset, uint64_t size);
    // At the end of the last node added (0 for the first).
    bool AppendNode(const EngineString& path, uint32_t flags, uint64_t size);
    bool AppendNodeWithData(const EngineString& path, uint32_t flags, const void* data, uint64_t size);
    bool AddFile(const EngineString& sourcePath, const EngineString& nodePath, uint32_t flags);
    // crc receives the CRC-32 of the data (0 with the block info at the end).
    bool Finalize(uint32_t* crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint64_t GetTotalUncompressed() const { return m_TotalUncompressed; }
    uint64_t GetTotalCompressed() const { return m_TotalCompressed; }

private:
    bool IsStreamedBlock() const { return (m_Block.flags & kArchiveBlockStreamed) != 0; }
    uint64_t Buffered() const { return m_ChunkView != nullptr ? m_ChunkViewSize : m_Chunk.size(); }
    const uint8_t* BufferedData() const { return m_ChunkView != nullptr ? m_ChunkView : m_Chunk.data(); }
    void ClearBuffer();
    bool AppendToBuffer(const uint8_t* data, uint64_t size);
    bool CompressChunk();
    bool StreamCompress(bool endBlock);
    // The streamed block's split at 4 GiB - 1 of uncompressed bytes, then the stream.
    bool FlushStreamed(bool endBlock);
    bool WriteAll(const void* data, uint64_t size);
    bool ReserveHeader(const char* path);
    bool WriteBlockInfo();
    bool WriteHeader();
    void DropCompressor();
    void LogBeginBlockMissing() const;

    EngineString m_Path;
    OpenFileAccess m_File;
    std::map<EngineString, size_t> m_NodeIndex;
    // Nodes of nonzero size by offset: ranges never overlap, so neighbours decide.
    std::map<uint64_t, size_t> m_NodeRanges;
    ArchiveHeader m_Header;
    uint8_t m_DataHash[kArchiveDataHashSize];
    dynamic_array<ArchiveBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalCompressed;
    uint32_t m_Crc;
    int m_Level;
    uint64_t m_ChunkSize;
    Compressor* m_Compressor;
    void* m_StreamState;
    int m_StreamStateLevel;
    dynamic_array<uint8_t> m_Chunk;
    // A whole chunk or a streamed piece compressed straight from the caller's bytes.
    const uint8_t* m_ChunkView;
    uint64_t m_ChunkViewSize;
    dynamic_array<uint8_t> m_Compressed;
    ArchiveBlock m_Block;
    bool m_BlockOpen;
    bool m_BlockInfoAtStart;
};
