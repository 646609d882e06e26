#pragma once
// The records of the archive container "OrvixFS": header, block entries and
// nodes, with the sizes and positions derived from a header. On disk every
// integer is big-endian and strings end with one NUL.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/EngineVersion.h"

inline constexpr const char* kArchiveSignature = "OrvixFS";
inline constexpr uint32_t kArchiveFormatVersion = 6;
inline constexpr const char* kArchiveWriterEngineVersion = "5.x.x";
// The full version string of this engine, written into new headers.
inline constexpr const char* kArchiveRunningEngineRevision = kPlayerEngineVersion;

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveBlockInfoCompressionMask = 0x3F,
    kArchiveHasDirectory = 0x40,
    kArchiveBlockInfoAtEnd = 0x80,
    kArchiveLegacySignature = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    // One compressed stream decoded from its start, in order.
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

struct ArchiveHeader
{
    // A fresh header: "OrvixFS", version 6, "5.x.x", this engine's revision, everything else 0.
    ArchiveHeader();

    EngineString signature;
    uint32_t formatVersion;
    EngineString engineVersion;
    EngineString engineRevision;
    int64_t totalSize;
    uint32_t compressedBlockInfoSize;
    uint32_t uncompressedBlockInfoSize;
    uint32_t flags;
};

// 10 bytes on disk.
struct ArchiveBlock
{
    ArchiveBlock() : uncompressedSize(0), compressedSize(0), flags(0) {}
    ArchiveBlock(uint32_t uncompressed, uint32_t compressed, uint16_t blockFlags)
        : uncompressedSize(uncompressed), compressedSize(compressed), flags(blockFlags)
    {
    }

    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

struct ArchiveNode
{
    ArchiveNode() : offset(0), size(0), flags(0), path(kMemString) {}

    int64_t offset;
    int64_t size;
    uint32_t flags;
    EngineString path;
};

inline constexpr uint64_t kArchiveBlockEntrySize = 10;
// Offset, size, flags and the path's NUL.
inline constexpr uint64_t kArchiveNodeFixedSize = 21;
inline constexpr uint64_t kArchiveDataHashSize = 16;

uint32_t GetArchiveBlockInfoKind(const ArchiveHeader& header);
uint32_t GetArchiveBlockKind(const ArchiveBlock& block);
// S + V + R + 27, or V + R + 36 with the legacy-signature flag.
uint64_t GetArchiveHeaderSize(const ArchiveHeader& header);
// False when the block info is at the end and totalSize is 0: it cannot be located.
bool GetArchiveBlockInfoOffset(const ArchiveHeader& header, uint64_t* offset);
// "OrvixRaw", "OrvixWeb" or "OrvixArchive" (not version 6 under an old name, which reads as "OrvixFS").
bool IsLegacyArchiveLayout(const ArchiveHeader& header);
// For the legacy layouts, the stored position of their data stream or block 0.
uint64_t GetArchiveDataOffset(const ArchiveHeader& header);
// Bytes of the file that must be present before the archive can be opened.
uint64_t GetArchiveBytesNeededToOpen(const ArchiveHeader& header);
// 20 + 10 x blocks, plus 4 + the nodes' 21 + path length with a directory.
uint64_t GetArchiveBlockInfoSize(uint64_t blockCount, const dynamic_array<ArchiveNode>* nodes);
