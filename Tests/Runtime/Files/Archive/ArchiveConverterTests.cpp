#include "Runtime/Files/Archive/ArchiveConverter.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestWriting.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Chooses the target as soon as the archive opens.
class Target : public ArchiveConverterCallbacks
{
public:
    Target(std::string path, CompressionKind kind, uint32_t chunkSize)
        : m_Path(std::move(path)), m_Kind(kind), m_ChunkSize(chunkSize)
    {
    }
    bool OnOpened(ArchiveConverter& converter, ArchiveReader&) override
    {
        ++opened;
        return converter.SetTarget(EngineString(m_Path.c_str()), m_Kind, m_ChunkSize);
    }
    bool OnDirectoryKnown(ArchiveConverter&, ArchiveReader&) override
    {
        ++directories;
        return true;
    }
    int opened = 0;
    int directories = 0;

private:
    std::string m_Path;
    CompressionKind m_Kind;
    uint32_t m_ChunkSize;
};

struct ReadBackArchive
{
    std::vector<uint8_t> data;
    std::vector<ArchiveBlock> blocks;
    std::vector<std::string> nodes;
};

ReadBackArchive ReadBack(const std::string& path)
{
    ReadBackArchive result;
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), "", __LINE__) ArchiveReader(kMemFile);
    if (reader->OpenPath(EngineString(path.c_str()), 0) == kArchiveReadOk)
    {
        result.data.resize(reader->GetDataSize());
        uint64_t got = 0;
        reader->Read(0, result.data.size(), result.data.data(), &got);
        for (size_t i = 0; i < reader->GetBlocks().size(); ++i)
            result.blocks.push_back(reader->GetBlocks()[i]);
        for (size_t i = 0; i < reader->GetNodes().size(); ++i)
            result.nodes.push_back(reader->GetNodes()[i].path.c_str());
        reader->ReleaseFile();
    }
    reader->Release();
    return result;
}

// Feeds the bytes in pieces of `piece` (0: all at once); the last result.
int Feed(ArchiveConverter& converter, const std::vector<uint8_t>& bytes, size_t piece)
{
    int result = 1;
    const size_t step = piece == 0 ? bytes.size() : piece;
    for (size_t at = 0; at < bytes.size() && result >= 0; at += step)
        result = converter.AppendData(bytes.data() + at, std::min(step, bytes.size() - at));
    return result;
}

class ArchiveConverterTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return folder.Path() + "/" + name; }
    orvix::test::TemporaryFolder folder;
};

TEST_F(ArchiveConverterTest, LZ4ArchivesAreCopiedByteForByte)
{
    const std::string source = Path("source.orvix3d");
    ASSERT_TRUE(orvix::test::WriteTestArchive(source, {{"a", std::string(30000, 'a')}, {"b", "bee"}}, true, 8192));
    const std::vector<uint8_t> bytes = ReadFileBytes(source);
    const size_t pieces[] = {0, 1, 777};
    for (size_t piece : pieces)
    {
        const std::string output = Path("copy" + std::to_string(piece));
        Target target(output, kCompressionLZ4, 131072);
        ArchiveConverter converter(&target);
        EXPECT_GE(Feed(converter, bytes, piece), 0);
        uint32_t crc = 7;
        ASSERT_TRUE(converter.Finish(&crc));
        EXPECT_EQ(crc, 0u);
        EXPECT_EQ(target.opened, 1);
        EXPECT_EQ(target.directories, 1);
        EXPECT_EQ(ReadFileBytes(output), bytes) << piece;
    }
}

TEST_F(ArchiveConverterTest, LZMAArchivesAreRecompressed)
{
    orvix::test::ArchiveTestBuilder builder;
    const std::vector<uint8_t> data = orvix::test::TestArchiveData(300000, 5);
    builder.AddBlock(data, 1);
    builder.AddNode("first", 0, 100000);
    builder.AddNode("second", 100000, 200000);
    const std::vector<uint8_t> bytes = builder.Build();
    struct Case
    {
        CompressionKind kind;
        uint32_t chunkSize;
        size_t piece;
    };
    const Case cases[] = {{kCompressionLZ4, 131072, 0}, {kCompressionLZ4, 131072, 1}, {kCompressionNone, 0, 4096}};
    for (const Case& c : cases)
    {
        const std::string output = Path("recompressed" + std::to_string(c.kind) + "_" + std::to_string(c.piece));
        Target target(output, c.kind, c.chunkSize);
        ArchiveConverter converter(&target);
        EXPECT_GE(Feed(converter, bytes, c.piece), 0);
        ASSERT_TRUE(converter.Finish(nullptr));
        const ReadBackArchive archive = ReadBack(output);
        EXPECT_EQ(archive.data, data);
        EXPECT_EQ(archive.nodes, (std::vector<std::string>{"first", "second"}));
        if (c.kind == kCompressionNone)
        {
            ASSERT_EQ(archive.blocks.size(), 1u);
            EXPECT_EQ(archive.blocks[0].flags, kArchiveBlockStreamed);
        }
        else
            for (const ArchiveBlock& block : archive.blocks)
                EXPECT_LE(block.uncompressedSize, 131072u);
    }
}

TEST_F(ArchiveConverterTest, APackedBlockInfoArrivingInPiecesIsParsedOnceItIsAllThere)
{
    // Node names of noise, so the packed block info spans several buffer blocks.
    orvix::test::ArchiveTestBuilder builder;
    builder.blockInfoKind = 2;
    const std::vector<uint8_t> data = orvix::test::TestArchiveData(4000, 2);
    builder.AddBlock(data, 2);
    const std::vector<uint8_t> noise = orvix::test::TestArchiveData(10000 * 24, 11);
    std::vector<std::string> names;
    for (size_t i = 0; i < 10000; ++i)
    {
        std::string name;
        for (size_t j = 0; j < 24; ++j)
            name.push_back("0123456789abcdef"[noise[i * 24 + j] & 15]);
        names.push_back(name);
    }
    for (const std::string& name : names)
        builder.AddNode(name, 0, 4000);
    orvix::test::ArchiveFieldOffsets o;
    const std::vector<uint8_t> bytes = builder.Build(&o);
    ASSERT_GT(o.dataStart, 2u * 32768u);
    Target target(Path("many-nodes"), kCompressionLZ4, 131072);
    ArchiveConverter converter(&target);
    for (size_t at = 0; at < bytes.size(); at += 1000)
    {
        ASSERT_GE(converter.AppendData(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at)), 0) << at;
        if (at + 1000 < o.dataStart)
        {
            ASSERT_FALSE(converter.IsOpened()) << at;
        }
    }
    ASSERT_TRUE(converter.Finish(nullptr));
    EXPECT_EQ(target.opened, 1);
    EXPECT_EQ(ReadBack(Path("many-nodes")).nodes, names);
}

TEST_F(ArchiveConverterTest, BadInputFails)
{
    std::vector<uint8_t> notArchive(40, 'z');
    {
        Target target(Path("never"), kCompressionLZ4, 131072);
        ArchiveConverter converter(&target);
        EXPECT_EQ(converter.AppendData(notArchive.data(), 12), 1);
        EXPECT_EQ(converter.AppendData(notArchive.data() + 12, 1), -1);
        EXPECT_EQ(converter.AppendData(notArchive.data() + 13, 10), -1);
        EXPECT_FALSE(converter.Finish(nullptr));
    }
    {
        const std::string source = Path("cut.orvix3d");
        ASSERT_TRUE(orvix::test::WriteTestArchive(source, {{"a", std::string(20000, 'x')}}, true, 4096));
        std::vector<uint8_t> bytes = ReadFileBytes(source);
        bytes.resize(bytes.size() - 100);
        Target target(Path("cut-copy"), kCompressionLZ4, 131072);
        ArchiveConverter converter(&target);
        EXPECT_GE(Feed(converter, bytes, 1000), 0);
        EXPECT_FALSE(converter.Finish(nullptr));
    }
}
} // namespace

namespace
{
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<uint8_t> LZ4Archive(size_t blocks, size_t blockSize)
{
    orvix::test::ArchiveTestBuilder builder;
    for (size_t i = 0; i < blocks; ++i)
        builder.AddBlock(orvix::test::TestArchiveData(blockSize, static_cast<uint32_t>(i + 1)), 2);
    builder.AddNode("all", 0, static_cast<int64_t>(blocks * blockSize));
    return builder.Build();
}

std::vector<uint8_t> LZMAArchive()
{
    orvix::test::ArchiveTestBuilder builder;
    builder.AddBlock(orvix::test::TestArchiveData(300000, 5), 1);
    builder.AddNode("first", 0, 100000);
    builder.AddNode("second", 100000, 200000);
    return builder.Build();
}

// Runs one conversion and gives the file written (empty on failure).
std::vector<uint8_t> Convert(const std::vector<uint8_t>& bytes, const std::string& output, CompressionKind kind,
                             bool threaded, size_t piece, uint32_t* crc)
{
    Target target(output, kind, 131072);
    ArchiveConverter converter(&target, threaded);
    converter.SetWorkerPriority(1);
    if (Feed(converter, bytes, piece) < 0 || !converter.Finish(crc))
        return {};
    EXPECT_EQ(target.opened, 1);
    EXPECT_EQ(target.directories, 1);
    EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);
    return ReadFileBytes(output);
}

// Large enough that a producer running ahead meets the block limit.
TEST_F(ArchiveConverterTest, ThreadedModeEqualsOneAppend)
{
    const std::vector<uint8_t> lz4 = LZ4Archive(64, 65536);
    const std::vector<uint8_t> lzma = LZMAArchive();
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* bytes;
        CompressionKind kind;
        size_t piece;
    };
    const Case cases[] = {
        {"copy-whole", &lz4, kCompressionLZ4, 0},       {"copy-777", &lz4, kCompressionLZ4, 777},
        {"copy-100000", &lz4, kCompressionLZ4, 100000}, {"stored-whole", &lz4, kCompressionNone, 0},
        {"stored-4099", &lz4, kCompressionNone, 4099},  {"lzma-whole", &lzma, kCompressionLZ4, 0},
        {"lzma-1", &lzma, kCompressionLZ4, 1},          {"lzma-stored-5000", &lzma, kCompressionNone, 5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t expectedCrc = 1;
        const std::vector<uint8_t> expected =
            Convert(*c.bytes, Path(std::string(c.name) + "-single"), c.kind, false, 0, &expectedCrc);
        ASSERT_FALSE(expected.empty());
        uint32_t crc = 2;
        const std::vector<uint8_t> threaded =
            Convert(*c.bytes, Path(std::string(c.name) + "-threaded"), c.kind, true, c.piece, &crc);
        EXPECT_EQ(crc, expectedCrc);
        EXPECT_TRUE(threaded == expected);
    }
}

// A spinning worker would burn the whole pause; a waiting one almost none,
// and Finish wakes it at once.
TEST_F(ArchiveConverterTest, IdleWorkerWaitsAndFinishJoinsAtOnce)
{
    const std::string source = Path("small.orvix3d");
    ASSERT_TRUE(orvix::test::WriteTestArchive(source, {{"a", std::string(3000, 'a')}, {"b", "bee"}}, true, 8192));
    const std::vector<uint8_t> bytes = ReadFileBytes(source);
    ASSERT_LT(bytes.size(), 32768u);
    struct Case
    {
        const char* name;
        size_t appended;
        bool finishes;
    };
    const Case cases[] = {
        {"header incomplete", 5, false},
        {"last block pending", bytes.size(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string output = Path(std::string("idle-") + c.name);
        Target target(output, kCompressionLZ4, 131072);
        ArchiveConverter converter(&target, true);
        ASSERT_EQ(converter.AppendData(bytes.data(), c.appended), 0);
        const double cpuBefore = ProcessCpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1);
        const auto finishStart = std::chrono::steady_clock::now();
        EXPECT_EQ(converter.Finish(nullptr), c.finishes);
        EXPECT_LT(std::chrono::steady_clock::now() - finishStart, std::chrono::seconds(10));
        if (c.finishes)
        {
            EXPECT_EQ(ReadFileBytes(output), bytes);
        }
    }
}

TEST_F(ArchiveConverterTest, ThreadedFailureKeepsFailing)
{
    std::vector<uint8_t> notArchive(40, 'z');
    Target target(Path("never-threaded"), kCompressionLZ4, 131072);
    ArchiveConverter converter(&target, true);
    EXPECT_EQ(converter.AppendData(notArchive.data(), notArchive.size()), 0);
    int result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = converter.AppendData(notArchive.data(), 1);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(converter.AppendData(notArchive.data(), 1), -1);
    EXPECT_FALSE(converter.Finish(nullptr));
    EXPECT_EQ(target.opened, 0);
}

// A download abandoned midway: destruction wakes and joins a worker that is
// waiting for bytes, whether or not the target was already chosen.
TEST_F(ArchiveConverterTest, DestructionStopsAWaitingWorker)
{
    const std::vector<uint8_t> bytes = LZ4Archive(8, 65536);
    const size_t cuts[] = {5, 200, bytes.size() / 2};
    for (size_t cut : cuts)
    {
        Target target(Path("abandoned" + std::to_string(cut)), kCompressionNone, 131072);
        {
            ArchiveConverter converter(&target, true);
            EXPECT_EQ(converter.AppendData(bytes.data(), cut), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_LE(target.opened, 1) << cut;
    }
}
} // namespace
