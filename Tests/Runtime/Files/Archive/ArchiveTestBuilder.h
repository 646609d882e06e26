#pragma once
// Writes archive containers for tests, fuzz seeds and benchmarks: header,
// block table, directory and blocks, each block stored, LZ4 or LZMA (whole or
// streamed), with the block info at the start or the end, stored or packed.
// Records where each header and table field landed, so tests can mutate them.
#include <cstdint>
#include <string>
#include <vector>

namespace orvix::test
{
struct TestArchiveNode
{
    int64_t offset;
    int64_t size;
    uint32_t flags;
    std::string path;
};

// A block entry as it goes into the table, with the bytes stored for it.
struct TestArchiveBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
    std::vector<uint8_t> stored;
};

struct ArchiveFieldOffsets
{
    size_t formatVersion = 0;
    size_t totalSize = 0;
    size_t compressedBlockInfoSize = 0;
    size_t uncompressedBlockInfoSize = 0;
    size_t flags = 0;
    size_t headerSize = 0;
    size_t blockInfo = 0;
    size_t dataStart = 0;
    // Inside the file; meaningful when the block info is stored (kind 0).
    size_t blockCount = 0;
    size_t firstBlockEntry = 0;
    size_t nodeCount = 0;
    size_t firstNode = 0;
};

class ArchiveTestBuilder
{
public:
    std::string signature = "OrvixFS";
    uint32_t formatVersion = 6;
    std::string engineVersion = "5.x.x";
    std::string engineRevision;
    bool blockInfoAtEnd = false;
    uint32_t blockInfoKind = 0;
    bool hasDirectory = true;
    uint32_t extraFlags = 0;
    std::vector<TestArchiveBlock> blocks;
    std::vector<TestArchiveNode> nodes;

    // Appends the data as one block of the kind (0 stored, 1 LZMA, 2 or 3 LZ4);
    // `streamed` sets the streamed flag. Returns the block's offset in the data space.
    uint64_t AddBlock(const std::vector<uint8_t>& data, uint32_t kind, bool streamed = false);
    // A block whose stored bytes are the data themselves under any kind.
    uint64_t AddStoredBlock(const std::vector<uint8_t>& data, uint32_t kind);
    void AddNode(const std::string& path, int64_t offset, int64_t size, uint32_t flags = 0x4);
    uint64_t DataSize() const;

    std::vector<uint8_t> Build(ArchiveFieldOffsets* offsets = nullptr) const;
};

// Data with repeats and noise, deterministic for a seed.
std::vector<uint8_t> TestArchiveData(size_t size, uint32_t seed);
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void PutBigEndian64(std::vector<uint8_t>& bytes, size_t at, uint64_t value);
} // namespace orvix::test
