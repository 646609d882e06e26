#include "Runtime/Files/Archive/ArchiveFormat.h"

#include "Runtime/Files/Archive/LegacyArchiveFormat.h"

ArchiveHeader::ArchiveHeader()
    : signature(kArchiveSignature), formatVersion(kArchiveFormatVersion), engineVersion(kArchiveWriterEngineVersion),
      engineRevision(kArchiveRunningEngineRevision), totalSize(0), compressedBlockInfoSize(0),
      uncompressedBlockInfoSize(0), flags(0)
{
}

uint32_t GetArchiveBlockInfoKind(const ArchiveHeader& header)
{
    return header.flags & kArchiveBlockInfoCompressionMask;
}

uint32_t GetArchiveBlockKind(const ArchiveBlock& block)
{
    return block.flags & kArchiveBlockCompressionMask;
}

uint64_t GetArchiveHeaderSize(const ArchiveHeader& header)
{
    const uint64_t strings = header.engineVersion.size() + header.engineRevision.size();
    // Legacy headers count 36 whatever their signature's length.
    if ((header.flags & kArchiveLegacySignature) != 0)
        return strings + 36;
    return header.signature.size() + strings + 27;
}

bool GetArchiveBlockInfoOffset(const ArchiveHeader& header, uint64_t* offset)
{
    if ((header.flags & kArchiveBlockInfoAtEnd) == 0)
    {
        *offset = GetArchiveHeaderSize(header);
        return true;
    }
    if (header.totalSize == 0)
        return false;
    *offset = static_cast<uint64_t>(header.totalSize) - header.compressedBlockInfoSize;
    return true;
}

bool IsLegacyArchiveLayout(const ArchiveHeader& header)
{
    return header.signature == kLegacyRawSignature || header.signature == kLegacyWebSignature ||
           header.signature == kLegacyArchiveSignature;
}

uint64_t GetArchiveDataOffset(const ArchiveHeader& header)
{
    // The legacy readers store the data stream's file position here.
    if (IsLegacyArchiveLayout(header))
        return header.compressedBlockInfoSize;
    const uint64_t headerSize = GetArchiveHeaderSize(header);
    if ((header.flags & kArchiveBlockInfoAtEnd) != 0)
        return headerSize;
    return headerSize + header.compressedBlockInfoSize;
}

uint64_t GetArchiveBytesNeededToOpen(const ArchiveHeader& header)
{
    if (IsLegacyArchiveLayout(header))
        return header.compressedBlockInfoSize;
    if ((header.flags & kArchiveBlockInfoAtEnd) != 0)
        return header.totalSize > 0 ? static_cast<uint64_t>(header.totalSize) : 0;
    return GetArchiveHeaderSize(header) + header.compressedBlockInfoSize;
}

uint64_t GetArchiveBlockInfoSize(uint64_t blockCount, const dynamic_array<ArchiveNode>* nodes)
{
    uint64_t size = kArchiveDataHashSize + 4 + kArchiveBlockEntrySize * blockCount;
    if (nodes != nullptr)
    {
        size += 4;
        for (const ArchiveNode& node : *nodes)
            size += kArchiveNodeFixedSize + node.path.size();
    }
    return size;
}
