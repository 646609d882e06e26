#include "Runtime/Files/Archive/LegacyArchiveFormat.h"

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/OpenFileAccess.h"

#include <cstring>

namespace
{
// The smallest on-disk size of one counted record, for refusing counts that
// cannot fit in the rest of the file before anything is reserved.
constexpr uint64_t kMinLegacyNodeSize = 8 + 8 + 4 + 1;
constexpr uint64_t kMinDirectoryEntrySize = 1 + 4 + 4;
constexpr uint64_t kSizeEntrySize = 8;
constexpr uint64_t kBlockStartSize = 8;
constexpr uint64_t kCompressedEntrySize = 16;
constexpr uint32_t kLegacyArchiveVersion = 5;

bool ReadBytes(OpenFileAccess& file, void* buffer, uint64_t size)
{
    uint64_t got = 0;
    return file.Read(size, buffer, &got) && got == size;
}

bool Skip(OpenFileAccess& file, uint64_t size)
{
    uint8_t scratch[16];
    while (size > 0)
    {
        const uint64_t step = size < sizeof(scratch) ? size : sizeof(scratch);
        if (!ReadBytes(file, scratch, step))
            return false;
        size -= step;
    }
    return true;
}

// Strings have no length limit; they end at their NUL or, short, at the file's end.
bool ReadString(OpenFileAccess& file, EngineString& out)
{
    out = EngineString(out.GetMemoryLabel());
    char chunk[64];
    size_t used = 0;
    for (;;)
    {
        char c = 0;
        if (!ReadBytes(file, &c, 1))
            return false;
        if (c == '\0')
            break;
        chunk[used++] = c;
        if (used == sizeof(chunk))
        {
            out.append(chunk, used);
            used = 0;
        }
    }
    if (used > 0)
        out.append(chunk, used);
    return true;
}

uint64_t RemainingBytes(OpenFileAccess& file)
{
    const int64_t position = file.Position();
    const uint64_t size = file.Size();
    if (position < 0 || static_cast<uint64_t>(position) >= size)
        return 0;
    return size - static_cast<uint64_t>(position);
}

bool CountFits(OpenFileAccess& file, uint64_t count, uint64_t recordSize)
{
    return count <= RemainingBytes(file) / recordSize;
}

bool SeekTo(OpenFileAccess& file, uint64_t position)
{
    // Positions past the file are a failed seek: the data is incomplete.
    if (position > file.Size() || position > static_cast<uint64_t>(INT64_MAX))
        return false;
    return file.Seek(static_cast<int64_t>(position), kFileOriginBegin);
}

// An empty extension, "assets" or "sharedAssets" marks a serialized file.
bool IsSerializedFilePath(const EngineString& path)
{
    const char* text = path.c_str();
    const char* lastSlash = std::strrchr(text, '/');
    const char* component = lastSlash != nullptr ? lastSlash + 1 : text;
    const char* dot = std::strrchr(component, '.');
    if (dot == nullptr)
        return true;
    const char* extension = dot + 1;
    return extension[0] == '\0' || std::strcmp(extension, "assets") == 0 || std::strcmp(extension, "sharedAssets") == 0;
}

int ReadArchiveLayout(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks,
                      dynamic_array<ArchiveNode>& nodes)
{
    uint64_t headerPosition = 0;
    if (!ReadUInt64BE(file, headerPosition) || !SeekTo(file, headerPosition))
        return kArchiveReadIncomplete;
    if (!ReadUInt32BE(file, header.formatVersion))
        return kArchiveReadIncomplete;
    if (header.formatVersion != kLegacyArchiveVersion)
        return kArchiveReadBadData;
    uint32_t ignored = 0;
    uint32_t directoryOffset = 0;
    if (!ReadString(file, header.engineVersion) || !ReadString(file, header.engineRevision) || !Skip(file, 16) ||
        !ReadUInt32BE(file, ignored) || !ReadUInt32BE(file, ignored) || !ReadUInt32BE(file, directoryOffset))
        return kArchiveReadIncomplete;
    if (!SeekTo(file, headerPosition + directoryOffset))
        return kArchiveReadIncomplete;

    uint32_t dataOffset = 0;
    uint32_t nodeCount = 0;
    if (!ReadUInt32BE(file, dataOffset) || !ReadUInt32BE(file, nodeCount))
        return kArchiveReadIncomplete;
    if (!CountFits(file, nodeCount, kMinLegacyNodeSize))
        return kArchiveReadIncomplete;
    nodes.clear();
    if (!nodes.reserve(nodeCount))
        return kArchiveReadIncomplete;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        uint64_t offset = 0;
        uint64_t size = 0;
        if (!ReadUInt64BE(file, offset) || !ReadUInt64BE(file, size) || !ReadUInt32BE(file, node.flags) ||
            !ReadString(file, node.path))
            return kArchiveReadIncomplete;
        node.offset = static_cast<int64_t>(offset);
        node.size = static_cast<int64_t>(size);
        nodes.push_back(node);
    }

    uint32_t blockCount = 0;
    if (!ReadUInt32BE(file, blockCount))
        return kArchiveReadIncomplete;
    blocks.clear();
    if (blockCount > 0)
    {
        const uint64_t entries = static_cast<uint64_t>(blockCount) + 1;
        if (!CountFits(file, entries, kBlockStartSize + kCompressedEntrySize))
            return kArchiveReadIncomplete;
        if (!blocks.resize_uninitialized(blockCount, true))
            return kArchiveReadIncomplete;
        uint64_t previous = 0;
        if (!ReadUInt64BE(file, previous))
            return kArchiveReadIncomplete;
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            uint64_t start = 0;
            if (!ReadUInt64BE(file, start))
                return kArchiveReadIncomplete;
            // Low 32 bits, as stored; the reader's range checks hold them.
            blocks[i] = ArchiveBlock(static_cast<uint32_t>(start - previous), 0, 0);
            previous = start;
        }
        uint64_t previousStart = 0;
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t compressedStart = 0;
            uint32_t kind = 0;
            uint32_t blockFlags = 0;
            if (!ReadUInt64BE(file, compressedStart) || !ReadUInt32BE(file, kind) || !ReadUInt32BE(file, blockFlags))
                return kArchiveReadIncomplete;
            if (i > 0)
                blocks[i - 1].compressedSize = static_cast<uint32_t>(compressedStart - previousStart);
            if (i < blockCount)
                blocks[i].flags = static_cast<uint16_t>((kind & kArchiveBlockCompressionMask) |
                                                        ((blockFlags & 1) != 0 ? kArchiveBlockStreamed : 0));
            previousStart = compressedStart;
        }
    }
    header.flags = kArchiveHasDirectory;
    header.compressedBlockInfoSize = dataOffset;
    header.uncompressedBlockInfoSize = dataOffset;
    return kArchiveReadOk;
}

// Steps shared by "OrvixRaw" and "OrvixWeb"; the data stream starts at headerBytes.
int ReadStreamLayout(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks,
                     uint32_t* headerBytes)
{
    if (!ReadUInt32BE(file, header.formatVersion) || !ReadString(file, header.engineVersion) ||
        !ReadString(file, header.engineRevision))
        return kArchiveReadIncomplete;
    uint32_t ignored = 0;
    if (header.formatVersion >= 4 && (!Skip(file, 16) || !ReadUInt32BE(file, ignored)))
        return kArchiveReadIncomplete;
    uint32_t leadingEntryCount = 0;
    uint32_t entryCount = 0;
    if (!ReadUInt32BE(file, ignored) || !ReadUInt32BE(file, *headerBytes) || !ReadUInt32BE(file, leadingEntryCount) ||
        !ReadUInt32BE(file, entryCount))
        return kArchiveReadIncomplete;
    if (leadingEntryCount > entryCount || !CountFits(file, entryCount, kSizeEntrySize))
        return kArchiveReadIncomplete;
    uint32_t compressed = 0;
    uint32_t uncompressed = 0;
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        if (!ReadUInt32BE(file, compressed) || !ReadUInt32BE(file, uncompressed))
            return kArchiveReadIncomplete;
    }
    header.totalSize = 0;
    if (header.formatVersion >= 2)
    {
        uint32_t fileSize = 0;
        if (!ReadUInt32BE(file, fileSize))
            return kArchiveReadIncomplete;
        header.totalSize = fileSize;
    }
    if (header.formatVersion >= 3 && !ReadUInt32BE(file, ignored))
        return kArchiveReadIncomplete;

    header.flags = 0;
    header.compressedBlockInfoSize = *headerBytes;
    header.uncompressedBlockInfoSize = *headerBytes;
    const uint16_t kind = header.signature == kLegacyWebSignature ? kCompressionLZMA : kCompressionNone;
    blocks.clear();
    if (!blocks.push_back(ArchiveBlock(uncompressed, compressed, static_cast<uint16_t>(kArchiveBlockStreamed | kind))))
        return kArchiveReadIncomplete;
    return kArchiveReadOk;
}
} // namespace

bool ReadUInt32BE(OpenFileAccess& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(file, bytes, sizeof(bytes)))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    return true;
}

bool ReadUInt64BE(OpenFileAccess& file, uint64_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!ReadUInt32BE(file, high) || !ReadUInt32BE(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool IsArchiveSignature(OpenFileAccess& file)
{
    EngineString signature(kMemString);
    if (!ReadString(file, signature))
        return false;
    return signature == kArchiveSignature || signature == kLegacyWebSignature || signature == kLegacyRawSignature ||
           signature == kLegacyArchiveSignature;
}

int ReadArchiveSignature(OpenFileAccess& file, ArchiveHeader& header)
{
    if (!ReadString(file, header.signature))
        return kArchiveReadIncomplete;
    if (header.signature == kLegacyArchiveSignature)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveHasDirectory;
        return kArchiveReadOk;
    }
    if (header.signature == kLegacyWebSignature || header.signature == kLegacyRawSignature)
    {
        const int64_t afterSignature = file.Position();
        if (afterSignature < 0 || !ReadUInt32BE(file, header.formatVersion))
            return kArchiveReadIncomplete;
        if (header.formatVersion == kArchiveFormatVersion)
            header.signature = EngineString(kArchiveSignature);
        if (!file.Seek(afterSignature, kFileOriginBegin))
            return kArchiveReadIncomplete;
        header.flags &= ~0x7Fu;
        return kArchiveReadOk;
    }
    return header.signature == kArchiveSignature ? kArchiveReadOk : kArchiveReadBadData;
}

int ReadLegacyArchiveHeader(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks,
                            dynamic_array<ArchiveNode>& nodes)
{
    if (header.signature == kLegacyArchiveSignature)
        return ReadArchiveLayout(file, header, blocks, nodes);
    if (header.signature != kLegacyRawSignature)
        return kArchiveReadBadData;
    uint32_t headerBytes = 0;
    const int code = ReadStreamLayout(file, header, blocks, &headerBytes);
    if (code != kArchiveReadOk)
        return code;
    if (!SeekTo(file, headerBytes))
        return kArchiveReadIncomplete;
    return ReadLegacyDirectory(file, nodes);
}

int ReadLegacyWebHeader(OpenFileAccess& file, ArchiveHeader& header, dynamic_array<ArchiveBlock>& blocks)
{
    if (header.signature != kLegacyWebSignature && header.signature != kLegacyRawSignature)
        return kArchiveReadBadData;
    uint32_t headerBytes = 0;
    return ReadStreamLayout(file, header, blocks, &headerBytes);
}

int ReadLegacyDirectory(OpenFileAccess& file, dynamic_array<ArchiveNode>& nodes)
{
    uint32_t count = 0;
    if (!ReadUInt32BE(file, count))
        return kArchiveReadIncomplete;
    if (!CountFits(file, count, kMinDirectoryEntrySize))
        return kArchiveReadIncomplete;
    nodes.clear();
    if (!nodes.reserve(count))
        return kArchiveReadIncomplete;
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!ReadString(file, node.path) || !ReadUInt32BE(file, offset) || !ReadUInt32BE(file, size))
            return kArchiveReadIncomplete;
        node.offset = offset;
        node.size = size;
        node.flags = IsSerializedFilePath(node.path) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
        nodes.push_back(node);
    }
    return kArchiveReadOk;
}
