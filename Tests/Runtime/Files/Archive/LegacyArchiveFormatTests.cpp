#include "Runtime/Files/Archive/LegacyArchiveFormat.h"

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Files/OpenFileAccess.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/Files/Archive/LegacyArchiveTestBuilder.h"

#include <string>
#include <vector>

using orvix::test::DirectoryEntry;
using orvix::test::LegacyBuilder;
using orvix::test::StreamArchive;

namespace
{
class LegacyArchiveTest : public ::testing::Test
{
protected:
    // Opens the bytes as a file in memory, positioned at its start.
    OpenFileAccess& Open(std::vector<uint8_t>& bytes)
    {
        FileSystemEntry entry;
        EXPECT_TRUE(MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false));
        EXPECT_TRUE(file.Open(entry, kFileRead, 0));
        return file;
    }

    // Signature step, then the header reader the signature chooses.
    int ReadAll(std::vector<uint8_t>& bytes)
    {
        OpenFileAccess& f = Open(bytes);
        int code = ReadArchiveSignature(f, header);
        if (code != kArchiveReadOk)
            return code;
        if (header.signature == kLegacyWebSignature)
            return ReadLegacyWebHeader(f, header, blocks);
        if (header.signature == kArchiveSignature)
            return kArchiveReadOk;
        return ReadLegacyArchiveHeader(f, header, blocks, nodes);
    }

    OpenFileAccess file;
    ArchiveHeader header;
    dynamic_array<ArchiveBlock> blocks{kMemFile};
    dynamic_array<ArchiveNode> nodes{kMemFile};
};
} // namespace

TEST_F(LegacyArchiveTest, StreamHeadersOfEachVersion)
{
    struct Case
    {
        const char* signature;
        uint32_t version;
        int64_t totalSize;
        uint16_t blockKind;
    };
    // Version 1 has no reserved block, reserved word 1, fileSize or reserved
    // word 3, so its totalSize is 0.
    const Case cases[] = {{"OrvixRaw", 1, 0, kCompressionNone},    {"OrvixRaw", 2, 4096, kCompressionNone},
                          {"OrvixRaw", 3, 4096, kCompressionNone}, {"OrvixRaw", 5, 4096, kCompressionNone},
                          {"OrvixWeb", 1, 0, kCompressionLZMA},    {"OrvixWeb", 5, 4096, kCompressionLZMA}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.signature << " " << c.version);
        LegacyBuilder b = StreamArchive(c.signature, c.version, {{"mainData", 0, 10}});
        nodes.clear();
        ASSERT_EQ(kArchiveReadOk, ReadAll(b.bytes));
        EXPECT_STREQ(c.signature, header.signature.c_str());
        EXPECT_EQ(c.version, header.formatVersion);
        EXPECT_STREQ("2.6.1", header.engineVersion.c_str());
        EXPECT_STREQ("2.6.1f3", header.engineRevision.c_str());
        EXPECT_EQ(c.totalSize, header.totalSize);
        EXPECT_EQ(0u, header.flags);
        const uint32_t headerBytes = static_cast<uint32_t>(b.Size() - (4 + 9 + 8));
        EXPECT_EQ(headerBytes, header.compressedBlockInfoSize);
        EXPECT_EQ(headerBytes, header.uncompressedBlockInfoSize);
        // Only the last size entry counts.
        ASSERT_EQ(1u, blocks.size());
        EXPECT_EQ(201u, blocks[0].uncompressedSize);
        EXPECT_EQ(101u, blocks[0].compressedSize);
        EXPECT_EQ(uint32_t(kArchiveBlockStreamed) | c.blockKind, blocks[0].flags);
        // The raw layout reads its directory; the web one leaves it to the decoder.
        EXPECT_EQ(c.blockKind == kCompressionNone ? 1u : 0u, nodes.size());
        file.Close();
    }
}

TEST_F(LegacyArchiveTest, VersionSixUnderALegacyNameIsTheCurrentFormat)
{
    for (const char* signature : {"OrvixRaw", "OrvixWeb"})
    {
        SCOPED_TRACE(signature);
        LegacyBuilder b;
        b.Text(signature).U32(6).Text("5.x.x");
        header.flags = 0x1FF;
        OpenFileAccess& f = Open(b.bytes);
        ASSERT_EQ(kArchiveReadOk, ReadArchiveSignature(f, header));
        EXPECT_STREQ("OrvixFS", header.signature.c_str());
        // Left just after the signature, for the current header reader.
        EXPECT_EQ(static_cast<int64_t>(std::string(signature).size() + 1), f.Position());
        EXPECT_EQ(0x180u, header.flags);
        file.Close();
    }
}

TEST_F(LegacyArchiveTest, SignaturesAreRecognisedExactly)
{
    struct Case
    {
        const char* signature;
        bool known;
        int code;
    };
    const Case cases[] = {{"OrvixFS", true, kArchiveReadOk},        {"OrvixArchive", true, kArchiveReadOk},
                          {"OrvixWeb", true, kArchiveReadOk},       {"OrvixRaw", true, kArchiveReadOk},
                          {"orvixraw", false, kArchiveReadBadData}, {"OrvixRaw2", false, kArchiveReadBadData},
                          {"", false, kArchiveReadBadData}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        LegacyBuilder b;
        b.Text(c.signature).U32(5);
        EXPECT_EQ(c.known, IsArchiveSignature(Open(b.bytes)));
        file.Close();
        EXPECT_EQ(c.code, ReadArchiveSignature(Open(b.bytes), header));
        file.Close();
    }
    // A signature running into the file's end is a short read.
    std::vector<uint8_t> cut = {'O', 'r', 'v'};
    EXPECT_FALSE(IsArchiveSignature(Open(cut)));
    file.Close();
    EXPECT_EQ(kArchiveReadIncomplete, ReadArchiveSignature(Open(cut), header));
}

TEST_F(LegacyArchiveTest, DirectoryMarksSerializedFilesByExtension)
{
    const std::vector<DirectoryEntry> directory = {{"a.assets", 0, 1},       {"mainData", 1, 2},    {"level0", 3, 4},
                                                   {"b.sharedAssets", 7, 5}, {"c.resource", 12, 6}, {"d.Assets", 18, 7},
                                                   {"dir.x/level1", 25, 8},  {"e.", 33, 9}};
    const uint32_t expectedFlags[] = {4, 4, 4, 4, 0, 0, 4, 4};
    LegacyBuilder b = StreamArchive("OrvixRaw", 5, directory);
    ASSERT_EQ(kArchiveReadOk, ReadAll(b.bytes));
    ASSERT_EQ(directory.size(), nodes.size());
    for (size_t i = 0; i < directory.size(); ++i)
    {
        SCOPED_TRACE(directory[i].path);
        EXPECT_STREQ(directory[i].path.c_str(), nodes[i].path.c_str());
        EXPECT_EQ(directory[i].offset, nodes[i].offset);
        EXPECT_EQ(directory[i].size, nodes[i].size);
        EXPECT_EQ(expectedFlags[i], nodes[i].flags);
    }
}

namespace
{
struct Block
{
    uint64_t uncompressedStart;
    uint64_t compressedStart;
    uint32_t kind;
    uint32_t blockFlags;
};

// "OrvixArchive": header at H = 40, directory 50 bytes further; the blocks
// list B + 1 entries (the last only closes the sizes).
LegacyBuilder ArchiveLayout(uint32_t version, const std::vector<Block>& entries, uint64_t headerPosition = 40)
{
    LegacyBuilder b;
    b.Text("OrvixArchive").U64(headerPosition);
    b.Fill(40 - b.Size(), 0);
    b.U32(version).Text("3.4.0").Text("3.4.0f5").Fill(16).U32(1).U32(2).U32(50);
    b.Fill(40 + 50 - b.Size(), 0);
    b.U32(512).U32(2);
    b.U64(0).U64(100).U32(4).Text("CAB-1");
    b.U64(100).U64(20).U32(0).Text("CAB-1.resS");
    b.U32(entries.empty() ? 0 : static_cast<uint32_t>(entries.size() - 1));
    if (!entries.empty())
    {
        for (const Block& e : entries)
            b.U64(e.uncompressedStart);
        for (const Block& e : entries)
            b.U64(e.compressedStart).U32(e.kind).U32(e.blockFlags);
    }
    return b;
}
} // namespace

TEST_F(LegacyArchiveTest, ArchiveLayoutReadsDirectoryAndBlocks)
{
    // Block i's kind comes from entry i; entry B only closes the last size.
    LegacyBuilder b = ArchiveLayout(5, {{0, 512, 2, 1}, {1000, 812, 0x41, 0}, {1600, 1012, 3, 1}});
    header.flags = 0xFF;
    ASSERT_EQ(kArchiveReadOk, ReadAll(b.bytes));
    EXPECT_STREQ("OrvixArchive", header.signature.c_str());
    EXPECT_EQ(5u, header.formatVersion);
    EXPECT_STREQ("3.4.0f5", header.engineRevision.c_str());
    EXPECT_EQ(kArchiveHasDirectory, header.flags);
    EXPECT_EQ(512u, header.compressedBlockInfoSize);
    EXPECT_EQ(512u, header.uncompressedBlockInfoSize);
    ASSERT_EQ(2u, nodes.size());
    EXPECT_STREQ("CAB-1.resS", nodes[1].path.c_str());
    EXPECT_EQ(100, nodes[1].offset);
    EXPECT_EQ(20, nodes[1].size);
    EXPECT_EQ(4u, nodes[0].flags);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(1000u, blocks[0].uncompressedSize);
    EXPECT_EQ(300u, blocks[0].compressedSize);
    EXPECT_EQ(uint32_t(kArchiveBlockStreamed) | kCompressionLZ4, blocks[0].flags);
    EXPECT_EQ(600u, blocks[1].uncompressedSize);
    EXPECT_EQ(200u, blocks[1].compressedSize);
    EXPECT_EQ(0x01u, blocks[1].flags);
}

TEST_F(LegacyArchiveTest, ArchiveLayoutEdgeCases)
{
    struct Case
    {
        const char* name;
        LegacyBuilder bytes;
        int code;
        size_t blockCount;
    };
    // blockCount 0: nothing follows it.
    LegacyBuilder noBlocks = ArchiveLayout(5, {});
    LegacyBuilder farHeader = ArchiveLayout(5, {}, 1 << 20);
    LegacyBuilder farDirectory = ArchiveLayout(5, {});
    farDirectory.PatchU32(40 + 4 + 6 + 8 + 16 + 8, 0x7FFFFFFF);
    LegacyBuilder hugeNodes = ArchiveLayout(5, {});
    hugeNodes.PatchU32(94, 0x10000000);
    LegacyBuilder hugeBlocks = ArchiveLayout(5, {});
    hugeBlocks.PatchU32(hugeBlocks.Size() - 4, 0xFFFFFFFF);
    LegacyBuilder cut = ArchiveLayout(5, {{0, 0, 0, 0}, {10, 10, 0, 0}});
    cut.bytes.resize(cut.bytes.size() - 3);
    Case cases[] = {
        {"no blocks", noBlocks, kArchiveReadOk, 0},
        {"version 4", ArchiveLayout(4, {}), kArchiveReadBadData, 0},
        {"version 6", ArchiveLayout(6, {}), kArchiveReadBadData, 0},
        {"header position beyond the file", farHeader, kArchiveReadIncomplete, 0},
        {"directory offset beyond the file", farDirectory, kArchiveReadIncomplete, 0},
        {"node count beyond the file", hugeNodes, kArchiveReadIncomplete, 0},
        {"block count beyond the file", hugeBlocks, kArchiveReadIncomplete, 0},
        {"cut in the last entry", cut, kArchiveReadIncomplete, 1},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        blocks.clear();
        EXPECT_EQ(c.code, ReadAll(c.bytes.bytes));
        if (c.code == kArchiveReadOk)
        {
            EXPECT_EQ(c.blockCount, blocks.size());
            EXPECT_EQ(2u, nodes.size());
        }
        file.Close();
    }
}

TEST_F(LegacyArchiveTest, StreamLayoutRefusesBadCounts)
{
    struct Case
    {
        const char* name;
        LegacyBuilder bytes;
        int code;
    };
    LegacyBuilder hugeDirectory = StreamArchive("OrvixRaw", 3, {{"x", 0, 0}});
    hugeDirectory.PatchU32(hugeDirectory.Size() - (4 + 2 + 8), 0x20000000);
    LegacyBuilder hugeEntries = StreamArchive("OrvixRaw", 3, {}, 0, 0);
    hugeEntries.PatchU32(4 + 9 + 6 + 8 + 4 + 4 + 4, 0x40000000);
    LegacyBuilder cutString = StreamArchive("OrvixRaw", 3, {{"unterminated", 0, 0}});
    cutString.bytes.resize(cutString.bytes.size() - 12);
    Case cases[] = {
        {"leading above entries", StreamArchive("OrvixRaw", 5, {}, 3, 2), kArchiveReadIncomplete},
        {"leading equal to entries", StreamArchive("OrvixRaw", 5, {}, 2, 2), kArchiveReadOk},
        {"no size entries", StreamArchive("OrvixWeb", 5, {}, 0, 0), kArchiveReadOk},
        {"directory count beyond the file", hugeDirectory, kArchiveReadIncomplete},
        {"size entries beyond the file", hugeEntries, kArchiveReadIncomplete},
        {"string at the file's end", cutString, kArchiveReadIncomplete},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, ReadAll(c.bytes.bytes));
        file.Close();
    }
    // Without size entries the single block is empty.
    LegacyBuilder empty = StreamArchive("OrvixWeb", 2, {}, 0, 0);
    ASSERT_EQ(kArchiveReadOk, ReadAll(empty.bytes));
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(0u, blocks[0].compressedSize);
}

TEST_F(LegacyArchiveTest, BigEndianReadsStopShort)
{
    std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};
    OpenFileAccess& f = Open(bytes);
    uint32_t word = 0;
    uint64_t wide = 0;
    ASSERT_TRUE(ReadUInt32BE(f, word));
    EXPECT_EQ(0x01020304u, word);
    EXPECT_FALSE(ReadUInt64BE(f, wide));
    ASSERT_TRUE(f.Seek(0, kFileOriginBegin));
    ASSERT_TRUE(ReadUInt64BE(f, wide));
    EXPECT_EQ(0x0102030405060708ull, wide);
    EXPECT_FALSE(ReadUInt32BE(f, word));
}
