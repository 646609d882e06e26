#include "Runtime/Files/Archive/ArchiveWriter.h"

#include <zlib.h>

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.c_str());
}

// Compressible but not trivially so.
std::vector<uint8_t> PatternedBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7) % 251 ^ (i >> 10));
    return bytes;
}

std::vector<uint8_t> RandomBytes(size_t size)
{
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class ArchiveWriterTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return folder.Path() + "/" + name; }

    // Reads the whole data space back through the reader.
    std::vector<uint8_t> ReadBack(const std::string& path, ArchiveHeader* header = nullptr,
                                  std::vector<ArchiveBlock>* blocks = nullptr)
    {
        ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), "", __LINE__) ArchiveReader(kMemFile);
        std::vector<uint8_t> data;
        if (reader->OpenPath(E(path), 0) == kArchiveReadOk)
        {
            data.resize(reader->GetDataSize());
            uint64_t got = 0;
            EXPECT_TRUE(reader->Read(0, data.size(), data.data(), &got));
            EXPECT_EQ(got, data.size());
            if (header != nullptr)
                *header = reader->GetHeader();
            if (blocks != nullptr)
                for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
                    blocks->push_back(reader->GetBlocks()[i]);
            reader->ReleaseFile();
        }
        else
            ADD_FAILURE() << "archive did not open: " << path;
        reader->Release();
        return data;
    }

    orvix::test::TemporaryFolder folder;
};

TEST_F(ArchiveWriterTest, ChunkedLZ4BlocksInBothLayouts)
{
    const std::vector<uint8_t> data = PatternedBytes(200000);
    const uint32_t zlibCrc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    struct Case
    {
        bool blockInfoAtStart;
        uint32_t flags;
        uint32_t crc;
    };
    const Case cases[] = {{false, 0xC0, 0}, {true, 0x40, zlibCrc}};
    for (const Case& c : cases)
    {
        const std::string path = Path(c.blockInfoAtStart ? "start.orvix3d" : "end.orvix3d");
        ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(E(path), c.blockInfoAtStart));
        ASSERT_TRUE(writer.BeginBlock(kCompressionLZ4, 5, 65536));
        ASSERT_TRUE(writer.AppendNodeWithData(E("a/data.bin"), 4, data.data(), data.size()));
        uint32_t crc = 0xDEAD;
        ASSERT_TRUE(writer.Finalize(&crc));
        EXPECT_EQ(crc, c.crc);
        EXPECT_FALSE(FileExists(path + ".tmp"));

        ArchiveHeader header;
        std::vector<ArchiveBlock> blocks;
        EXPECT_EQ(ReadBack(path, &header, &blocks), data);
        EXPECT_EQ(header.flags, c.flags);
        EXPECT_EQ(header.compressedBlockInfoSize, header.uncompressedBlockInfoSize);
        const uint32_t expectedSizes[] = {65536, 65536, 65536, 3392};
        ASSERT_EQ(blocks.size(), 4u);
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            EXPECT_EQ(blocks[i].uncompressedSize, expectedSizes[i]);
            EXPECT_EQ(blocks[i].flags, kCompressionLZ4);
            EXPECT_LT(blocks[i].compressedSize, blocks[i].uncompressedSize);
        }
    }
}

TEST_F(ArchiveWriterTest, IncompressibleChunksAreStored)
{
    const std::vector<uint8_t> data = RandomBytes(70000);
    const std::string path = Path("random.orvix3d");
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(E(path), true));
    ASSERT_TRUE(writer.BeginBlock(kCompressionLZ4, 5, 65536));
    // Pieces of odd sizes gather in the chunk buffer.
    ASSERT_TRUE(writer.AppendNode(E("r"), 0, data.size()));
    for (size_t at = 0; at < data.size(); at += 9999)
        ASSERT_TRUE(writer.AddData(data.data() + at, std::min<size_t>(9999, data.size() - at)));
    ASSERT_TRUE(writer.Finalize(nullptr));
    std::vector<ArchiveBlock> blocks;
    EXPECT_EQ(ReadBack(path, nullptr, &blocks), data);
    ASSERT_EQ(blocks.size(), 2u);
    for (const ArchiveBlock& block : blocks)
    {
        EXPECT_EQ(block.flags, 0);
        EXPECT_EQ(block.compressedSize, block.uncompressedSize);
    }
}

TEST_F(ArchiveWriterTest, StreamedStoredBlocks)
{
    const std::string path = Path("streamed.orvix3d");
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(E(path), false));
    // An empty streamed block leaves no entry.
    ASSERT_TRUE(writer.BeginStreamedBlock(kCompressionNone, 0));
    ASSERT_TRUE(writer.BeginStreamedBlock(kCompressionNone, 0));
    const std::vector<uint8_t> data = PatternedBytes(5000);
    ASSERT_TRUE(writer.AppendNodeWithData(E("s"), 0, data.data(), 3000));
    ASSERT_TRUE(writer.AddData(data.data() + 3000, 2000));
    ASSERT_TRUE(writer.AddNode(E("empty"), 0, 5000, 0));
    ASSERT_TRUE(writer.Finalize(nullptr));
    std::vector<ArchiveBlock> blocks;
    EXPECT_EQ(ReadBack(path, nullptr, &blocks), data);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].uncompressedSize, 5000u);
    EXPECT_EQ(blocks[0].flags, kArchiveBlockStreamed);
}

TEST_F(ArchiveWriterTest, KindsWithoutACompressorAreRefused)
{
    const std::string path = Path("kinds.orvix3d");
    const CompressionKind kinds[] = {kCompressionLZMA, kCompressionLZ4Alternate};
    for (CompressionKind kind : kinds)
    {
        orvix::test::EngineMessageCapture capture;
        ArchiveWriter writer;
        ASSERT_TRUE(writer.Open(E(path), false));
        EXPECT_FALSE(writer.BeginBlock(kind, 5, 65536)) << kind;
        EXPECT_EQ(capture.CountStartingWith("Compressing this format"), 1);
    }
}

TEST_F(ArchiveWriterTest, NodeRulesAndCallOrder)
{
    const std::string path = Path("nodes.orvix3d");
    const std::string before = "BeginBlock must be called before adding any data to the archive '" + path + "'!";
    struct Step
    {
        const char* name;
        uint64_t offset;
        uint64_t size;
        bool accepted;
        std::string message;
    };
    const Step steps[] = {
        {"a", 0, 11, true, ""},
        {"b", 10, 10, false, "Node 'b' overlaps with existing node 'a' in the archive"},
        {"a", 40, 1, false, "Node 'a' already exists in the archive"},
        {"c", 11, 9, true, ""},
        {"d", 5, 0, true, ""},
        {"e", 19, 30, false, "Node 'e' overlaps with existing node 'c' in the archive"},
        {"f", 0, ~0ull, false, "Node 'f' overlaps with existing node 'a' in the archive"},
    };
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(E(path), false));
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(writer.AddData("x", 1));
        EXPECT_EQ(capture.CountStartingWith(before), 1);
    }
    for (const Step& step : steps)
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_EQ(writer.AddNode(E(step.name), 0, step.offset, step.size), step.accepted) << step.name;
        if (!step.message.empty())
            EXPECT_EQ(capture.CountStartingWith(step.message), 1) << step.message;
        else
            EXPECT_TRUE(capture.Messages().empty());
    }
    ArchiveWriter adjacent;
    ASSERT_TRUE(adjacent.Open(E(Path("adjacent.orvix3d")), false));
    EXPECT_TRUE(adjacent.AddNode(E("x"), 0, 0, 10));
    EXPECT_TRUE(adjacent.AddNode(E("y"), 0, 10, 10));
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(adjacent.Finalize(nullptr));
        EXPECT_EQ(capture.CountStartingWith("Unable to process final block of to archive file"), 1);
    }
}

TEST_F(ArchiveWriterTest, AddFileCopiesFilesAndFolders)
{
    const std::vector<uint8_t> data = PatternedBytes(100000);
    const std::string source = Path("source.bin");
    {
        FILE* file = fopen(source.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(data.data(), 1, data.size(), file);
        fclose(file);
    }
    const std::string path = Path("files.orvix3d");
    ArchiveWriter writer;
    ASSERT_TRUE(writer.Open(E(path), true));
    ASSERT_TRUE(writer.BeginBlock(kCompressionLZ4, 5, 32768));
    ASSERT_TRUE(writer.AddFile(E(folder.Path()), E("folder"), 0));
    ASSERT_TRUE(writer.AddFile(E(source), E("folder/source.bin"), 4));
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(writer.AddFile(E(Path("missing.bin")), E("missing"), 0));
    }
    ASSERT_TRUE(writer.Finalize(nullptr));
    EXPECT_EQ(ReadBack(path), data);
    ASSERT_EQ(writer.GetNodes().size(), 3u);
    EXPECT_EQ(writer.GetNodes()[0].flags, kArchiveNodeDirectory);
    EXPECT_EQ(writer.GetNodes()[1].size, 100000);
}

TEST_F(ArchiveWriterTest, UnwritablePathsAreReported)
{
    orvix::test::EngineMessageCapture capture;
    ArchiveWriter writer;
    const std::string path = Path("no/such/folder/x.orvix3d");
    EXPECT_FALSE(writer.Open(E(path), true));
    EXPECT_EQ(capture.CountStartingWith("Unable to open archive file for writing: '" + path + ".tmp'"), 1);
}
} // namespace
