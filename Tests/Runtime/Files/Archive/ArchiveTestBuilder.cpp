#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"

#include <lz4.h>

#include "Tests/Runtime/Files/Archive/LzmaTestEncoder.h"

namespace orvix::test
{
namespace
{
void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void Append64(std::vector<uint8_t>& out, uint64_t value)
{
    Append32(out, static_cast<uint32_t>(value >> 32));
    Append32(out, static_cast<uint32_t>(value));
}

void AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, uint32_t kind)
{
    if (kind == 1)
    {
        std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024);
        out.resize(OrvixTestLzmaEncode(data.data(), data.size(), out.data(), out.size(), 0, 1u << 20));
        return out;
    }
    if (kind == 2 || kind == 3)
    {
        std::vector<uint8_t> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
        const int size =
            LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                 static_cast<int>(data.size()), static_cast<int>(out.size()));
        out.resize(size > 0 ? static_cast<size_t>(size) : 0);
        return out;
    }
    return data;
}
} // namespace

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void PutBigEndian64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    PutBigEndian32(bytes, at, static_cast<uint32_t>(value >> 32));
    PutBigEndian32(bytes, at + 4, static_cast<uint32_t>(value));
}

std::vector<uint8_t> TestArchiveData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] =
            (i / 97) % 4 == 0 ? static_cast<uint8_t>(x) : static_cast<uint8_t>("block data in the archive "[i % 26]);
    }
    return bytes;
}

uint64_t ArchiveTestBuilder::DataSize() const
{
    uint64_t size = 0;
    for (const TestArchiveBlock& block : blocks)
        size += block.uncompressedSize;
    return size;
}

uint64_t ArchiveTestBuilder::AddBlock(const std::vector<uint8_t>& data, uint32_t kind, bool streamed)
{
    const uint64_t offset = DataSize();
    TestArchiveBlock block;
    block.stored = Encode(data, kind);
    block.uncompressedSize = static_cast<uint32_t>(data.size());
    block.compressedSize = static_cast<uint32_t>(block.stored.size());
    block.flags = static_cast<uint16_t>(kind | (streamed ? 0x40 : 0));
    blocks.push_back(block);
    return offset;
}

uint64_t ArchiveTestBuilder::AddStoredBlock(const std::vector<uint8_t>& data, uint32_t kind)
{
    const uint64_t offset = DataSize();
    blocks.push_back(
        {static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()), static_cast<uint16_t>(kind), data});
    return offset;
}

void ArchiveTestBuilder::AddNode(const std::string& path, int64_t offset, int64_t size, uint32_t flags)
{
    nodes.push_back({offset, size, flags, path});
}

std::vector<uint8_t> ArchiveTestBuilder::Build(ArchiveFieldOffsets* offsetsOut) const
{
    ArchiveFieldOffsets offsets;
    std::vector<uint8_t> info;
    info.insert(info.end(), 16, 0);
    const size_t blockCountInInfo = info.size();
    Append32(info, static_cast<uint32_t>(blocks.size()));
    for (const TestArchiveBlock& block : blocks)
    {
        Append32(info, block.uncompressedSize);
        Append32(info, block.compressedSize);
        info.push_back(static_cast<uint8_t>(block.flags >> 8));
        info.push_back(static_cast<uint8_t>(block.flags));
    }
    const size_t nodeCountInInfo = info.size();
    if (hasDirectory)
    {
        Append32(info, static_cast<uint32_t>(nodes.size()));
        for (const TestArchiveNode& node : nodes)
        {
            Append64(info, static_cast<uint64_t>(node.offset));
            Append64(info, static_cast<uint64_t>(node.size));
            Append32(info, node.flags);
            AppendString(info, node.path);
        }
    }
    const std::vector<uint8_t> storedInfo = Encode(info, blockInfoKind);

    std::vector<uint8_t> out;
    AppendString(out, signature);
    offsets.formatVersion = out.size();
    Append32(out, formatVersion);
    AppendString(out, engineVersion);
    AppendString(out, engineRevision);
    offsets.totalSize = out.size();
    Append64(out, 0);
    offsets.compressedBlockInfoSize = out.size();
    Append32(out, static_cast<uint32_t>(storedInfo.size()));
    offsets.uncompressedBlockInfoSize = out.size();
    Append32(out, static_cast<uint32_t>(info.size()));
    offsets.flags = out.size();
    Append32(out, blockInfoKind | (hasDirectory ? 0x40u : 0u) | (blockInfoAtEnd ? 0x80u : 0u) | extraFlags);
    offsets.headerSize = out.size();
    if (!blockInfoAtEnd)
    {
        offsets.blockInfo = out.size();
        out.insert(out.end(), storedInfo.begin(), storedInfo.end());
    }
    offsets.dataStart = out.size();
    for (const TestArchiveBlock& block : blocks)
        out.insert(out.end(), block.stored.begin(), block.stored.end());
    if (blockInfoAtEnd)
    {
        offsets.blockInfo = out.size();
        out.insert(out.end(), storedInfo.begin(), storedInfo.end());
    }
    PutBigEndian64(out, offsets.totalSize, out.size());
    offsets.blockCount = offsets.blockInfo + blockCountInInfo;
    offsets.firstBlockEntry = offsets.blockCount + 4;
    offsets.nodeCount = offsets.blockInfo + nodeCountInInfo;
    offsets.firstNode = offsets.nodeCount + 4;
    if (offsetsOut != nullptr)
        *offsetsOut = offsets;
    return out;
}
} // namespace orvix::test
