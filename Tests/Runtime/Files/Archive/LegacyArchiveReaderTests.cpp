// The older container layouts opened and read through the archive reader.
#include "Runtime/Files/Archive/ArchiveReader.h"

#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/Archive/LegacyArchiveFormat.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/Files/Archive/LegacyArchiveTestBuilder.h"
#include "Tests/Runtime/Files/Archive/LzmaTestEncoder.h"

#include <string>
#include <utility>
#include <vector>

using orvix::test::LegacyBuilder;

namespace
{
using FileList = std::vector<std::pair<std::string, std::string>>;

// A legacy directory followed by the files' bytes; offsets count from the
// directory's first byte.
std::vector<uint8_t> LegacyStream(const FileList& files)
{
    size_t directorySize = 4;
    for (const auto& file : files)
        directorySize += file.first.size() + 1 + 8;
    LegacyBuilder b;
    b.U32(static_cast<uint32_t>(files.size()));
    uint32_t offset = static_cast<uint32_t>(directorySize);
    for (const auto& file : files)
    {
        b.Text(file.first).U32(offset).U32(static_cast<uint32_t>(file.second.size()));
        offset += static_cast<uint32_t>(file.second.size());
    }
    for (const auto& file : files)
        b.bytes.insert(b.bytes.end(), file.second.begin(), file.second.end());
    return b.bytes;
}

// "OrvixRaw"/"OrvixWeb": the header, then the data stream at headerBytes.
std::vector<uint8_t> StreamLayout(const char* signature, uint32_t version, const std::vector<uint8_t>& stored,
                                  uint32_t uncompressedSize)
{
    LegacyBuilder b;
    b.Text(signature).U32(version).Text("2.6.1").Text("2.6.1f3");
    if (version >= 4)
        b.Fill(16).U32(7);
    b.U32(9);
    const size_t headerBytesAt = b.Size();
    b.U32(0).U32(1).U32(2);
    // Only the last size entry counts.
    b.U32(1).U32(1);
    b.U32(static_cast<uint32_t>(stored.size())).U32(uncompressedSize);
    size_t fileSizeAt = 0;
    if (version >= 2)
    {
        fileSizeAt = b.Size();
        b.U32(0);
    }
    if (version >= 3)
        b.U32(3);
    b.PatchU32(headerBytesAt, static_cast<uint32_t>(b.Size()));
    b.bytes.insert(b.bytes.end(), stored.begin(), stored.end());
    if (version >= 2)
        b.PatchU32(fileSizeAt, static_cast<uint32_t>(b.Size()));
    return b.bytes;
}

// The LZMA-alone form: 5 property bytes, the 8-byte length, the stream.
std::vector<uint8_t> LzmaAlone(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024);
    out.resize(OrvixTestLzmaEncode(data.data(), data.size(), out.data(), out.size(), 0, 1u << 16));
    std::vector<uint8_t> length;
    for (int i = 0; i < 8; ++i)
        length.push_back(static_cast<uint8_t>(uint64_t(data.size()) >> (8 * i)));
    out.insert(out.begin() + 5, length.begin(), length.end());
    return out;
}

struct Block
{
    uint64_t uncompressedStart;
    uint64_t compressedStart;
    uint32_t kind;
    uint32_t blockFlags;
};

// "OrvixArchive" with its header at H = 40, the directory at H + 50 and the
// given nodes and blocks; block 0 starts at dataOffset, where `data` goes.
std::vector<uint8_t> ArchiveLayout(uint32_t version, const std::vector<Block>& entries, const FileList& nodes,
                                   const std::vector<uint8_t>& data, uint64_t headerPosition = 40)
{
    LegacyBuilder b;
    b.Text("OrvixArchive").U64(headerPosition);
    b.Fill(40 - b.Size(), 0);
    b.U32(version).Text("3.4.0").Text("3.4.0f5").Fill(16).U32(1).U32(2).U32(50);
    b.Fill(40 + 50 - b.Size(), 0);
    const size_t dataOffsetAt = b.Size();
    b.U32(0).U32(static_cast<uint32_t>(nodes.size()));
    uint64_t offset = 0;
    for (const auto& node : nodes)
    {
        b.U64(offset).U64(node.second.size()).U32(4).Text(node.first);
        offset += node.second.size();
    }
    b.U32(entries.empty() ? 0 : static_cast<uint32_t>(entries.size() - 1));
    for (const Block& e : entries)
        b.U64(e.uncompressedStart);
    for (const Block& e : entries)
        b.U64(e.compressedStart).U32(e.kind).U32(e.blockFlags);
    b.PatchU32(dataOffsetAt, static_cast<uint32_t>(b.Size()));
    b.bytes.insert(b.bytes.end(), data.begin(), data.end());
    return b.bytes;
}

class LegacyArchiveReaderTest : public ::testing::Test
{
protected:
    ~LegacyArchiveReaderTest() override
    {
        for (ArchiveReader* reader : m_Readers)
            reader->Release();
    }

    // Memory entries are opened once, so the file stays open for the reads.
    ArchiveReader* Open(std::vector<uint8_t>& bytes, int* code)
    {
        ArchiveReader* reader = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
        m_Readers.push_back(reader);
        FileSystemEntry entry;
        EXPECT_TRUE(MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false));
        *code = reader->OpenEntry(entry, 0, 0);
        return reader;
    }

    static std::string ReadNode(ArchiveReader& reader, const char* path)
    {
        const ArchiveNode* node = reader.FindNode(path);
        if (node == nullptr)
            return "<no node>";
        std::string out(static_cast<size_t>(node->size), '\0');
        uint64_t got = 0;
        if (!reader.Read(static_cast<uint64_t>(node->offset), out.size(), out.data(), &got) || got != out.size())
            return "<read failed>";
        return out;
    }

    std::vector<ArchiveReader*> m_Readers;
};

const FileList kFiles = {{"CAB-1", "serialized bytes"}, {"CAB-1.resS", "resource"}, {"level0", "scene"}};
} // namespace

TEST_F(LegacyArchiveReaderTest, RawLayoutsOfEachVersionServeTheirFiles)
{
    struct Case
    {
        uint32_t version;
        int64_t totalSize; // -1: the file's size
    };
    const Case cases[] = {{1, 0}, {2, -1}, {3, -1}, {5, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> stream = LegacyStream(kFiles);
        std::vector<uint8_t> bytes = StreamLayout("OrvixRaw", c.version, stream, static_cast<uint32_t>(stream.size()));
        int code = 99;
        ArchiveReader* reader = Open(bytes, &code);
        ASSERT_EQ(0, code);
        EXPECT_STREQ("OrvixRaw", reader->GetHeader().signature.c_str());
        EXPECT_EQ(c.totalSize < 0 ? static_cast<int64_t>(bytes.size()) : c.totalSize, reader->GetHeader().totalSize);
        EXPECT_TRUE(reader->IsDirectoryComplete());
        ASSERT_EQ(1u, reader->GetBlocks().size());
        EXPECT_EQ(uint16_t(kArchiveBlockStreamed), reader->GetBlocks()[0].flags);
        EXPECT_EQ("serialized bytes", ReadNode(*reader, "CAB-1"));
        EXPECT_EQ("resource", ReadNode(*reader, "CAB-1.resS"));
        EXPECT_EQ("scene", ReadNode(*reader, "level0"));
        EXPECT_EQ(4u, reader->FindNode("level0")->flags);
        EXPECT_EQ(0u, reader->FindNode("CAB-1.resS")->flags);
    }
}

TEST_F(LegacyArchiveReaderTest, ArchiveLayoutBlocksDecodeInTheDataSpace)
{
    const std::string first = "first block of stored bytes";
    const std::string second(3000, 'q');
    std::vector<uint8_t> packedSecond(second.size() + 1024);
    packedSecond.resize(
        OrvixTestLzmaEncode(second.data(), second.size(), packedSecond.data(), packedSecond.size(), 0, 1u << 16));
    std::vector<uint8_t> data(first.begin(), first.end());
    data.insert(data.end(), packedSecond.begin(), packedSecond.end());
    const uint64_t f = first.size();
    const uint64_t s = second.size();
    // Kinds come from entries 0 and 1; entry 2's kind 3 is ignored.
    std::vector<uint8_t> bytes =
        ArchiveLayout(5, {{0, 0, 0, 0}, {f, f, kCompressionLZMA, 0}, {f + s, data.size(), 3, 1}},
                      {{"CAB-2", first}, {"CAB-2.resS", second}}, data);
    int code = 99;
    ArchiveReader* reader = Open(bytes, &code);
    ASSERT_EQ(0, code);
    ASSERT_EQ(2u, reader->GetBlocks().size());
    EXPECT_EQ(uint16_t(kCompressionLZMA), reader->GetBlocks()[1].flags);
    EXPECT_EQ(f + s, reader->GetDataSize());
    EXPECT_EQ(first, ReadNode(*reader, "CAB-2"));
    EXPECT_EQ(second, ReadNode(*reader, "CAB-2.resS"));
}

TEST_F(LegacyArchiveReaderTest, ArchiveLayoutFailures)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    };
    std::vector<uint8_t> lyingBlocks = ArchiveLayout(5, {{0, 0, 0, 0}, {100, 100, 0, 0}}, {{"a", "xy"}}, {'x', 'y'});
    std::vector<uint8_t> wideDifference =
        ArchiveLayout(5, {{0, 0, 0, 0}, {0x100000002ull, 0x100000002ull, 0, 0}}, {{"a", "xy"}}, {'x', 'y'});
    Case cases[] = {
        {"version 4", ArchiveLayout(4, {}, {}, {}), -1},
        {"header position beyond the file", ArchiveLayout(5, {}, {}, {}, 1u << 20), 1},
        // Blocks that claim more bytes than the file holds are bad data.
        {"blocks past the file", lyingBlocks, -1},
        // Low 32 bits of a wider difference are held to the same checks: 2 bytes here.
        {"32-bit difference", wideDifference, 0},
        {"no blocks", ArchiveLayout(5, {}, {}, {}), 0},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int code = 99;
        Open(c.bytes, &code);
        EXPECT_EQ(c.code, code);
    }
}

TEST_F(LegacyArchiveReaderTest, WebLayoutGathersItsDirectoryFromTheDecodedData)
{
    const FileList files = {{"CAB-3", std::string(5000, 's')}, {"CAB-3.resS", "tail bytes"}};
    const std::vector<uint8_t> stream = LegacyStream(files);
    const std::vector<uint8_t> packed = LzmaAlone(stream);
    for (uint64_t piece : {uint64_t(0), uint64_t(1), uint64_t(7)})
    {
        SCOPED_TRACE(piece);
        std::vector<uint8_t> bytes = StreamLayout("OrvixWeb", 5, packed, static_cast<uint32_t>(stream.size()));
        int code = 99;
        ArchiveReader* reader = Open(bytes, &code);
        ASSERT_EQ(0, code);
        EXPECT_FALSE(reader->IsDirectoryComplete());
        EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
        // The decoder never sees the 8 length bytes.
        EXPECT_EQ(packed.size() - 8, reader->GetBlocks()[0].compressedSize);
        std::vector<uint8_t> decoded(stream.size());
        uint64_t position = 0;
        const uint64_t step = piece == 0 ? stream.size() : piece;
        while (position < stream.size() && !reader->IsDirectoryComplete())
        {
            uint64_t got = 0;
            const uint64_t want = std::min<uint64_t>(step, stream.size() - position);
            ASSERT_TRUE(reader->Read(position, want, decoded.data() + position, &got));
            ASSERT_EQ(want, got);
            position += got;
        }
        ASSERT_TRUE(reader->IsDirectoryComplete());
        EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(position)),
                  std::vector<uint8_t>(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(position)));
        ASSERT_EQ(2u, reader->GetNodes().size());
        EXPECT_EQ(files[1].second, ReadNode(*reader, "CAB-3.resS"));
        EXPECT_EQ(files[0].second, ReadNode(*reader, "CAB-3"));
    }
}

TEST_F(LegacyArchiveReaderTest, AWebBlockOfEightBytesOrFewerIsNotShifted)
{
    for (uint32_t stored : {8u, 9u})
    {
        SCOPED_TRACE(stored);
        std::vector<uint8_t> bytes = StreamLayout("OrvixWeb", 5, std::vector<uint8_t>(stored, 0x5D), 4);
        int code = 99;
        ArchiveReader* reader = Open(bytes, &code);
        ASSERT_EQ(0, code);
        EXPECT_EQ(stored <= 8 ? stored : stored - 8, reader->GetBlocks()[0].compressedSize);
    }
}

TEST_F(LegacyArchiveReaderTest, RawDirectoryNodesOutsideTheStreamAreBadData)
{
    // The directory says 64 bytes at 4, the stream holds far fewer.
    LegacyBuilder directory;
    directory.U32(1).Text("a").U32(4).U32(64);
    std::vector<uint8_t> bytes =
        StreamLayout("OrvixRaw", 5, directory.bytes, static_cast<uint32_t>(directory.bytes.size()));
    int code = 99;
    Open(bytes, &code);
    EXPECT_EQ(-1, code);
}
