#include "Runtime/Files/Archive/ArchiveReader.h"

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Files/Archive/LZMADecompressor.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestBuilder.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using orvix::test::ArchiveFieldOffsets;
using orvix::test::ArchiveTestBuilder;
using orvix::test::PutBigEndian32;
using orvix::test::PutBigEndian64;
using orvix::test::TestArchiveData;

namespace
{
// The smallest complete archive, written out by hand: "5.x.x", no revision,
// block info stored at the start, one stored block of 3 bytes, node "a".
std::vector<uint8_t> NinetyEightByteArchive()
{
    std::vector<uint8_t> b;
    auto put = [&b](std::initializer_list<int> bytes) {
        for (int x : bytes)
            b.push_back(static_cast<uint8_t>(x));
    };
    for (char c : std::string("OrvixFS"))
        b.push_back(static_cast<uint8_t>(c));
    put({0, 0, 0, 0, 6});                            // NUL, formatVersion 6
    put({'5', '.', 'x', '.', 'x', 0, 0});            // engineVersion, empty engineRevision
    put({0, 0, 0, 0, 0, 0, 0, 98});                  // totalSize
    put({0, 0, 0, 56, 0, 0, 0, 56});                 // block-info sizes
    put({0, 0, 0, 0x40});                            // flags: directory, stored, at the start
    b.insert(b.end(), 16, 0);                        // hash
    put({0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0}); // one block, 3/3, kind 0
    put({0, 0, 0, 1});                               // one node
    put({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 'a', 0});
    put({'x', 'y', 'z'});
    return b;
}

class ArchiveReaderTest : public ::testing::Test
{
protected:
    ~ArchiveReaderTest() override
    {
        for (ArchiveReader* reader : m_Readers)
            reader->Release();
    }

    ArchiveReader* NewReader()
    {
        ArchiveReader* reader = new (kMemFile, 16, "", __LINE__) ArchiveReader(kMemFile);
        m_Readers.push_back(reader);
        return reader;
    }

    std::string WriteArchive(const std::vector<uint8_t>& bytes, const std::string& name = "archive.bin")
    {
        return m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // Opens from a file; the reader stays acquired once.
    ArchiveReader* OpenFile(const std::vector<uint8_t>& bytes, int* code)
    {
        ArchiveReader* reader = NewReader();
        *code = reader->OpenPath(EngineString(WriteArchive(bytes).c_str()), 0);
        return reader;
    }

    // Opens over memory; memory entries are opened once, so the file stays open.
    ArchiveReader* OpenMemory(std::vector<uint8_t>& bytes, int* code)
    {
        FileSystemEntry entry;
        MakeMemoryBufferEntry(entry, kMemFile, kFileRead, bytes.data(), bytes.size(), false);
        ArchiveReader* reader = NewReader();
        *code = reader->OpenEntry(entry, 0, 0);
        return reader;
    }

    static std::vector<uint8_t> ReadRange(ArchiveReader& reader, uint64_t position, uint64_t size, bool* ok = nullptr)
    {
        std::vector<uint8_t> out(size);
        uint64_t got = 12345;
        const bool result = reader.Read(position, size, out.data(), &got);
        if (ok != nullptr)
            *ok = result;
        out.resize(result ? got : 0);
        return out;
    }

    orvix::test::TemporaryFolder m_Folder;
    std::vector<ArchiveReader*> m_Readers;
};

TEST(ArchiveFormat, HeaderSizesAndPositions)
{
    struct Case
    {
        const char* version;
        const char* revision;
        uint32_t flags;
        int64_t totalSize;
        uint32_t compressedInfo;
        uint64_t headerSize;
        bool located;
        uint64_t blockInfoOffset;
        uint64_t dataOffset;
        uint64_t needed;
    };
    const Case cases[] = {
        {"5.x.x", "", 0x40, 98, 56, 39, true, 39, 95, 95},
        {"5.x.x", "", 0x140, 98, 56, 41, true, 41, 97, 97},
        {"5.x.x", "2017.4.3f1", 0x100, 500, 50, 51, true, 51, 101, 101},
        {"5.x.x", "", 0xC0, 0, 56, 39, false, 0, 39, 0},
        {"5.x.x", "", 0xC0, 1000, 56, 39, true, 944, 39, 1000},
        {"", "", 0, 0, 0, 34, true, 34, 34, 34},
    };
    for (const Case& c : cases)
    {
        ArchiveHeader header;
        header.engineVersion = c.version;
        header.engineRevision = c.revision;
        header.flags = c.flags;
        header.totalSize = c.totalSize;
        header.compressedBlockInfoSize = c.compressedInfo;
        header.uncompressedBlockInfoSize = c.compressedInfo;
        EXPECT_EQ(GetArchiveHeaderSize(header), c.headerSize) << c.revision << " " << c.flags;
        uint64_t offset = 0;
        EXPECT_EQ(GetArchiveBlockInfoOffset(header, &offset), c.located) << c.flags;
        if (c.located)
        {
            EXPECT_EQ(offset, c.blockInfoOffset) << c.flags;
        }
        EXPECT_EQ(GetArchiveDataOffset(header), c.dataOffset) << c.flags;
        EXPECT_EQ(GetArchiveBytesNeededToOpen(header), c.needed) << c.flags;
    }
}

TEST(ArchiveFormat, FreshHeaderAndBlockInfoSizes)
{
    const ArchiveHeader header;
    EXPECT_EQ(header.signature, "OrvixFS");
    EXPECT_EQ(header.formatVersion, 6u);
    EXPECT_EQ(header.engineVersion, "5.x.x");
    EXPECT_FALSE(header.engineRevision.empty());
    EXPECT_EQ(header.totalSize, 0);
    EXPECT_EQ(header.flags, 0u);

    dynamic_array<ArchiveNode> nodes(kMemFile);
    EXPECT_EQ(GetArchiveBlockInfoSize(0, &nodes), 24u);
    EXPECT_EQ(GetArchiveBlockInfoSize(0, nullptr), 20u);
    ArchiveNode a;
    a.path = "a";
    nodes.push_back(a);
    EXPECT_EQ(GetArchiveBlockInfoSize(1, &nodes), 56u);
}

TEST_F(ArchiveReaderTest, TheNinetyEightByteExampleOpensFromAFileAndFromMemory)
{
    std::vector<uint8_t> bytes = NinetyEightByteArchive();
    ASSERT_EQ(bytes.size(), 98u);
    int fileCode = 99;
    ArchiveReader* fromFile = OpenFile(bytes, &fileCode);
    int memoryCode = 99;
    ArchiveReader* fromMemory = OpenMemory(bytes, &memoryCode);
    ASSERT_EQ(fileCode, 0);
    ASSERT_EQ(memoryCode, 0);
    for (ArchiveReader* reader : {fromFile, fromMemory})
    {
        const ArchiveHeader& header = reader->GetHeader();
        EXPECT_EQ(header.flags, 0x40u);
        EXPECT_EQ(header.compressedBlockInfoSize, 56u);
        EXPECT_EQ(header.uncompressedBlockInfoSize, 56u);
        EXPECT_EQ(header.totalSize, 98);
        EXPECT_EQ(GetArchiveHeaderSize(header), 39u);
        EXPECT_TRUE(reader->IsDirectoryComplete());
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        const ArchiveNode* node = reader->FindNode("a");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->flags, 0x4u);
        EXPECT_EQ(reader->FindNode("A"), nullptr);
        const std::vector<uint8_t> read = ReadRange(*reader, static_cast<uint64_t>(node->offset), 3);
        EXPECT_EQ(read, std::vector<uint8_t>(bytes.begin() + 95, bytes.end()));
    }
}

TEST_F(ArchiveReaderTest, OpeningResultsAndTheHeaderMessage)
{
    struct Case
    {
        const char* name;
        void (*change)(std::vector<uint8_t>& bytes);
        int code;
    };
    const Case cases[] = {
        {"formatVersion 7", [](std::vector<uint8_t>& b) { PutBigEndian32(b, 8, 7); }, -1},
        {"formatVersion 0", [](std::vector<uint8_t>& b) { PutBigEndian32(b, 8, 0); }, 0},
        {"formatVersion 5", [](std::vector<uint8_t>& b) { PutBigEndian32(b, 8, 5); }, 0},
        {"compressed block info larger", [](std::vector<uint8_t>& b) { PutBigEndian32(b, 27, 57); }, -1},
        {"block info at the end, totalSize 0",
         [](std::vector<uint8_t>& b) {
             PutBigEndian32(b, 35, 0xC0);
             PutBigEndian64(b, 19, 0);
         },
         1},
        {"not an archive", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, -1},
        {"block info of kind 5", [](std::vector<uint8_t>& b) { PutBigEndian32(b, 35, 0x45); }, -1},
        {"cut inside the block info", [](std::vector<uint8_t>& b) { b.resize(60); }, 1},
    };
    for (const Case& c : cases)
    {
        orvix::test::EngineMessageCapture log;
        std::vector<uint8_t> bytes = NinetyEightByteArchive();
        c.change(bytes);
        int code = 99;
        OpenFile(bytes, &code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(log.CountStartingWith("Unable to read header from archive file: "), c.code == -1 ? 1 : 0) << c.name;
    }
}

TEST_F(ArchiveReaderTest, LegacySignaturesOfVersionSixReadAsTheCurrentFormat)
{
    for (const char* signature : {"OrvixWeb", "OrvixRaw"})
    {
        for (uint32_t legacyFlag : {0x100u, 0u})
        {
            SCOPED_TRACE(std::string(signature) + (legacyFlag != 0 ? " with 0x100" : " without 0x100"));
            ArchiveTestBuilder builder;
            builder.extraFlags = legacyFlag;
            builder.AddBlock({'h', 'i'}, 0);
            builder.AddNode("n", 0, 2);
            ArchiveFieldOffsets offsets;
            std::vector<uint8_t> bytes;
            if (legacyFlag != 0)
            {
                // V + R + 36 counts one byte more than a nine-byte name's fields.
                builder.signature = signature;
                bytes = builder.Build(&offsets);
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offsets.headerSize), 0);
                PutBigEndian64(bytes, offsets.totalSize, bytes.size());
            }
            else
            {
                // S is taken as 7 whatever name was written: the block info starts one byte
                // early, inside the flags, so the first (ignored) hash byte goes.
                bytes = builder.Build(&offsets);
                std::copy(signature, signature + 7, bytes.begin());
                bytes.insert(bytes.begin() + 7, static_cast<uint8_t>(signature[7]));
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offsets.headerSize + 1));
                PutBigEndian64(bytes, offsets.totalSize + 1, bytes.size());
            }
            int code = 99;
            ArchiveReader* reader = OpenFile(bytes, &code);
            ASSERT_EQ(code, 0);
            EXPECT_EQ(reader->GetHeader().signature, "OrvixFS");
            EXPECT_EQ(reader->GetHeader().flags, 0x40u | legacyFlag);
            EXPECT_EQ(ReadRange(*reader, 0, 2), (std::vector<uint8_t>{'h', 'i'}));
        }
    }
}

TEST_F(ArchiveReaderTest, AMissingFileIsReported)
{
    orvix::test::EngineMessageCapture log;
    ArchiveReader* reader = NewReader();
    EXPECT_EQ(reader->OpenPath(EngineString(m_Folder.PathOf("missing").c_str()), 0), -1);
    EXPECT_EQ(log.CountStartingWith("Unable to open archive file: "), 1);
}

TEST_F(ArchiveReaderTest, ReadsAtTheEdgesOfTheDataSpace)
{
    ArchiveTestBuilder builder;
    const std::vector<uint8_t> data = TestArchiveData(5000, 1);
    builder.AddBlock(data, 2);
    builder.AddNode("last", 4000, 1000);
    int code = 99;
    ArchiveReader* reader = OpenFile(builder.Build(), &code);
    ASSERT_EQ(code, 0);
    struct Case
    {
        uint64_t position;
        uint64_t size;
        bool ok;
        uint64_t got;
    };
    const Case cases[] = {
        {4999, 1, true, 1}, {4990, 100, true, 10},     {5000, 1, false, 0},   {5000, 0, false, 0},
        {0, 0, true, 0},    {1ull << 40, 5, false, 0}, {0, 5000, true, 5000},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(c.size + 1);
        uint64_t got = 777;
        EXPECT_EQ(reader->Read(c.position, c.size, out.data(), &got), c.ok) << c.position;
        // A failed read reports 0 bytes, never what the variable held.
        EXPECT_EQ(got, c.got) << c.position;
        if (c.ok && c.got > 0)
        {
            EXPECT_EQ(0, std::memcmp(out.data(), data.data() + c.position, static_cast<size_t>(c.got)));
        }
    }
}

TEST_F(ArchiveReaderTest, AReadSpanningStoredLzmaAndLz4BlocksConcatenates)
{
    ArchiveTestBuilder builder;
    const std::vector<uint8_t> a = TestArchiveData(1000, 2);
    const std::vector<uint8_t> b = TestArchiveData(70000, 3);
    const std::vector<uint8_t> c = TestArchiveData(3000, 4);
    builder.AddBlock(a, 0);
    builder.AddBlock(b, 1);
    builder.AddBlock(c, 2);
    std::vector<uint8_t> all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    builder.AddNode("all", 0, static_cast<int64_t>(all.size()));
    for (bool atEnd : {false, true})
    {
        builder.blockInfoAtEnd = atEnd;
        int code = 99;
        ArchiveReader* reader = OpenFile(builder.Build(), &code);
        ASSERT_EQ(code, 0) << atEnd;
        EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
        EXPECT_EQ(ReadRange(*reader, 500, 72000), std::vector<uint8_t>(all.begin() + 500, all.begin() + 72500));
        EXPECT_EQ(ReadRange(*reader, 0, all.size()), all);
    }
}

TEST_F(ArchiveReaderTest, EqualSizeBlocksAreCopiedWithoutTheDecoder)
{
    // Bytes that no LZ4 or LZMA decoder would accept as a block of this size.
    std::vector<uint8_t> stored(4096, 0xFF);
    for (size_t i = 0; i < stored.size(); i += 3)
        stored[i] = static_cast<uint8_t>(i);
    for (uint32_t kind : {1u, 2u, 3u})
    {
        ArchiveTestBuilder builder;
        builder.AddStoredBlock(stored, kind);
        int code = 99;
        ArchiveReader* reader = OpenFile(builder.Build(), &code);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(ReadRange(*reader, 0, stored.size()), stored) << kind;
    }
}

TEST_F(ArchiveReaderTest, BlockInfoPackedWithEachCodecOpens)
{
    for (uint32_t kind : {1u, 2u, 3u})
    {
        ArchiveTestBuilder builder;
        builder.blockInfoKind = kind;
        const std::vector<uint8_t> data = TestArchiveData(3000, kind);
        builder.AddBlock(data, 2);
        // Many nodes make the block info large enough to leave the stack.
        for (int i = 0; i < 200; ++i)
            builder.AddNode("folder/file" + std::to_string(1000 + i), i * 10, 10);
        int code = 99;
        ArchiveReader* reader = OpenFile(builder.Build(), &code);
        ASSERT_EQ(code, 0) << kind;
        EXPECT_EQ(reader->GetNodes().size(), 200u);
        const ArchiveNode* node = reader->FindNode("folder/file1150");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ReadRange(*reader, static_cast<uint64_t>(node->offset), 10),
                  std::vector<uint8_t>(data.begin() + 1500, data.begin() + 1510));
    }
    orvix::test::EngineMessageCapture log;
    ArchiveTestBuilder builder;
    builder.blockInfoKind = 4;
    int code = 99;
    OpenFile(builder.Build(), &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(log.CountStartingWith("Decompressing this format (4) is not supported on this platform."), 1);
}

TEST_F(ArchiveReaderTest, ThreadsReadingOneStreamedLzmaBlockMatchTheOneShotDecode)
{
    const std::vector<uint8_t> data = TestArchiveData(1200000, 9);
    ArchiveTestBuilder builder;
    builder.AddBlock(data, 1, true);
    builder.AddNode("stream", 0, static_cast<int64_t>(data.size()));
    const std::vector<uint8_t> bytes = builder.Build();

    LZMADecompressor decompressor;
    std::vector<uint8_t> oneShot(data.size());
    uint64_t srcSize = builder.blocks[0].stored.size();
    uint64_t dstSize = oneShot.size();
    ASSERT_TRUE(decompressor.Decompress(builder.blocks[0].stored.data(), &srcSize, oneShot.data(), &dstSize));
    ASSERT_EQ(oneShot, data);

    int code = 99;
    ArchiveReader* reader = OpenFile(bytes, &code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    const uint64_t starts[] = {0, 300000, 700000, 1200000 - 70000};
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (uint64_t start : starts)
    {
        threads.emplace_back([&, start] {
            // Forward through the block in uneven steps that cross window edges.
            for (uint64_t at = start; at < start + 70000; at += 7001)
            {
                const uint64_t size = std::min<uint64_t>(9000, data.size() - at);
                std::vector<uint8_t> out(size);
                uint64_t got = 0;
                if (!reader->Read(at, size, out.data(), &got) || got != size ||
                    std::memcmp(out.data(), oneShot.data() + at, size) != 0)
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // A read behind every window starts the stream again and still matches.
    EXPECT_EQ(ReadRange(*reader, 10, 100), std::vector<uint8_t>(oneShot.begin() + 10, oneShot.begin() + 110));
}

TEST_F(ArchiveReaderTest, ThreadsSharingWholeBlocks)
{
    ArchiveTestBuilder builder;
    std::vector<uint8_t> all;
    for (uint32_t i = 0; i < 8; ++i)
    {
        const std::vector<uint8_t> block = TestArchiveData(40000, 20 + i);
        builder.AddBlock(block, i % 2 == 0 ? 2 : 1);
        all.insert(all.end(), block.begin(), block.end());
    }
    int code = 99;
    ArchiveReader* reader = OpenFile(builder.Build(), &code);
    ASSERT_EQ(code, 0);
    std::atomic<int> failures(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back([&, t] {
            for (uint64_t i = 0; i < 200; ++i)
            {
                const uint64_t at = (i * 7919 + t * 104729) % (all.size() - 5000);
                std::vector<uint8_t> out(5000);
                uint64_t got = 0;
                if (!reader->Read(at, out.size(), out.data(), &got) || got != out.size() ||
                    std::memcmp(out.data(), all.data() + at, out.size()) != 0)
                    failures.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(reader->GetCacheEntryCount(), 12u);
}

TEST_F(ArchiveReaderTest, ReleasingTheFileEmptiesTheCacheUntilAcquiredAgain)
{
    ArchiveTestBuilder builder;
    const std::vector<uint8_t> data = TestArchiveData(20000, 5);
    builder.AddBlock(data, 2);
    const std::vector<uint8_t> bytes = builder.Build();
    int code = 99;
    ArchiveReader* reader = OpenFile(bytes, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadRange(*reader, 100, 10), std::vector<uint8_t>(data.begin() + 100, data.begin() + 110));
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u);
    reader->ReleaseFile();
    EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
    bool ok = true;
    ReadRange(*reader, 100, 10, &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(reader->AcquireFile());
    EXPECT_EQ(ReadRange(*reader, 100, 10), std::vector<uint8_t>(data.begin() + 100, data.begin() + 110));
    reader->ReleaseFile();

    // Over memory the file opens once: released, it cannot be acquired again.
    std::vector<uint8_t> copy = bytes;
    FileSystemEntry memoryEntry;
    MakeMemoryBufferEntry(memoryEntry, kMemFile, kFileRead, copy.data(), copy.size(), false);
    ArchiveReader* once = NewReader();
    ASSERT_EQ(once->OpenEntry(memoryEntry, 0, 1), 0);
    once->ReleaseFile();
    {
        orvix::test::EngineMessageCapture log;
        EXPECT_FALSE(once->AcquireFile());
        EXPECT_EQ(log.CountStartingWith("Unable to open archive file: "), 1);
    }
    ReadRange(*once, 0, 10, &ok);
    EXPECT_FALSE(ok);

    // Kept open: releasing changes nothing.
    ArchiveReader* kept = NewReader();
    const FileSystemEntry entry(WriteArchive(bytes, "kept.bin").c_str());
    ASSERT_EQ(kept->OpenEntry(entry, 0, 0), 0);
    kept->ReleaseFile();
    EXPECT_EQ(ReadRange(*kept, 0, 10), std::vector<uint8_t>(data.begin(), data.begin() + 10));
}

TEST_F(ArchiveReaderTest, AnArchiveInsideALargerFile)
{
    ArchiveTestBuilder builder;
    const std::vector<uint8_t> data = TestArchiveData(3000, 6);
    builder.AddBlock(data, 1);
    std::vector<uint8_t> bytes(777, 'p');
    const std::vector<uint8_t> archive = builder.Build();
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    ArchiveReader* reader = NewReader();
    ASSERT_EQ(reader->OpenPath(EngineString(WriteArchive(bytes).c_str()), 777), 0);
    EXPECT_EQ(ReadRange(*reader, 0, 3000), data);
}

TEST_F(ArchiveReaderTest, EnumerationFiltersAndPrefixes)
{
    ArchiveTestBuilder builder;
    builder.AddBlock({1}, 0);
    const char* paths[] = {"a/.hidden", "a/B.TMP", "a/CVS", "a/b.tmpx", "a/notes~", "a/x", "b/y", "c/.z"};
    for (const char* path : paths)
        builder.AddNode(path, 0, 0);
    int code = 99;
    ArchiveReader* reader = OpenFile(builder.Build(), &code);
    ASSERT_EQ(code, 0);
    struct Case
    {
        const char* prefix;
        uint32_t filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", 0x40, {"a/.hidden", "a/CVS", "a/b.tmpx", "a/notes~", "a/x", "b/y", "c/.z"}},
        {"", 0x20, {"a/B.TMP", "a/b.tmpx", "a/x", "b/y"}},
        {"", 0x68, {"a/b.tmpx", "a/x", "b/y"}},
        {"a/", 0, {"a/.hidden", "a/B.TMP", "a/CVS", "a/b.tmpx", "a/notes~", "a/x"}},
        {"b", 0x1, {"b/y"}},
        {"zz", 0, {}},
    };
    for (const Case& c : cases)
    {
        FileEntryInfoList list;
        ASSERT_TRUE(reader->EnumerateNodes(EngineString(c.prefix), &list, c.filter));
        std::vector<std::string> got;
        for (uint64_t i = 0; i < list.size(); ++i)
        {
            got.push_back(list[i].path);
            EXPECT_FALSE(list[i].isDirectory);
            EXPECT_EQ(list[i].lastModificationTime.ticks, 0);
        }
        EXPECT_EQ(got, c.expected) << c.prefix << " " << c.filter;
    }
    EXPECT_FALSE(reader->EnumerateNodes(EngineString(), nullptr, 0));
}

TEST_F(ArchiveReaderTest, MaxBlockSizeEstimate)
{
    struct Block
    {
        uint32_t uncompressed;
        uint32_t compressed;
        uint16_t flags;
    };
    struct Case
    {
        const char* name;
        std::vector<Block> blocks;
        uint32_t estimate;
    };
    const Case cases[] = {
        {"two ratios", {{80000, 40000, 2}, {100000, 60000, 2}}, 131072},
        {"no blocks", {}, 65536},
        {"empty blocks left out", {{0, 0, 0}, {0, 100, 2}, {100000, 0, 2}, {100000, 50000, 2}}, 131072},
        {"largest whole block", {{200000, 200000, 0}}, 200000},
        {"streamed blocks do not raise the base", {{400000, 200000, 0x41}}, 131072},
        {"clamped", {{0xFFFFFFFFu, 1, 2}}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        ArchiveTestBuilder builder;
        uint64_t stored = 0;
        for (const Block& b : c.blocks)
        {
            builder.blocks.push_back({b.uncompressed, b.compressed, b.flags, {}});
            stored += b.compressed;
        }
        ArchiveFieldOffsets offsets;
        std::vector<uint8_t> bytes = builder.Build(&offsets);
        // The table only: the blocks' bytes are not needed to open.
        PutBigEndian64(bytes, offsets.totalSize, bytes.size() + stored);
        int code = 99;
        ArchiveReader* reader = OpenFile(bytes, &code);
        ASSERT_EQ(code, 0) << c.name;
        EXPECT_EQ(reader->GetMaxBlockSizeEstimate(), c.estimate) << c.name;
    }
}

// A small archive with every part a mutation can reach.
ArchiveTestBuilder BadInputArchive()
{
    ArchiveTestBuilder builder;
    builder.AddBlock(TestArchiveData(100, 7), 0);
    builder.AddBlock(TestArchiveData(2000, 8), 2);
    builder.AddBlock(TestArchiveData(3000, 9), 1);
    builder.AddNode("first", 0, 1000);
    builder.AddNode("second", 1000, 4100);
    return builder;
}

TEST_F(ArchiveReaderTest, MutatedFieldsAreRefused)
{
    ArchiveFieldOffsets o;
    const std::vector<uint8_t> good = BadInputArchive().Build(&o);
    struct Case
    {
        const char* name;
        size_t at;
        int width;
        uint64_t value;
        int code;
    };
    const Case cases[] = {
        {"formatVersion", o.formatVersion, 4, 7, -1},
        {"huge formatVersion", o.formatVersion, 4, 0xFFFFFFFF, -1},
        {"negative totalSize", o.totalSize, 8, 0x8000000000000000ull, -1},
        {"totalSize before the blocks end", o.totalSize, 8, 120, -1},
        {"compressed info larger", o.compressedBlockInfoSize, 4, 0xFFFFFFFF, -1},
        {"uncompressed info larger", o.uncompressedBlockInfoSize, 4, 0xFFFFFFF0, -1},
        {"info kind 9", o.flags, 4, 0x49, -1},
        {"info at the end over block bytes", o.flags, 4, 0xC0, 2},
        {"block count huge", o.blockCount, 4, 0xFFFFFFFF, -1},
        {"block count one more", o.blockCount, 4, 4, -1},
        {"node count huge", o.nodeCount, 4, 0x7FFFFFFF, -1},
        {"compressed size beyond totalSize", o.firstBlockEntry + 14, 4, 0x7FFFFFFF, -1},
        {"stored block with unequal sizes", o.firstBlockEntry + 4, 4, 99, -1},
        {"node offset negative", o.firstNode, 8, 0xFFFFFFFFFFFFFFFFull, -1},
        {"node size beyond the data", o.firstNode + 8, 8, 5101, -1},
        {"node size overflowing", o.firstNode + 8, 8, 0x7FFFFFFFFFFFFFFFull, -1},
        {"node offset at the end with size 0", o.firstNode, 8, 5100, 1000},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.width == 4)
            PutBigEndian32(bytes, c.at, static_cast<uint32_t>(c.value));
        else
            PutBigEndian64(bytes, c.at, c.value);
        if (c.code == 1000)
        {
            // Size 0 first, then the offset: a node of size 0 may sit at the very end.
            PutBigEndian64(bytes, c.at + 8, 0);
        }
        int code = 99;
        OpenFile(bytes, &code);
        if (c.code == 2)
        {
            EXPECT_TRUE(code == 1 || code == -1) << c.name;
        }
        else
        {
            EXPECT_EQ(code, c.code == 1000 ? 0 : c.code) << c.name;
        }
    }
}

TEST_F(ArchiveReaderTest, AnArchiveCutAtEveryLength)
{
    for (bool atEnd : {false, true})
    {
        ArchiveTestBuilder builder = BadInputArchive();
        builder.blockInfoAtEnd = atEnd;
        std::vector<uint8_t> whole = builder.Build();
        int code = 99;
        ArchiveReader* full = OpenMemory(whole, &code);
        ASSERT_EQ(code, 0);
        const std::vector<uint8_t> expected = ReadRange(*full, 0, full->GetDataSize());
        const uint64_t needed = GetArchiveBytesNeededToOpen(full->GetHeader());
        for (size_t length = 0; length < whole.size(); ++length)
        {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            ArchiveReader* reader = OpenMemory(cut, &code);
            if (length < needed)
            {
                EXPECT_TRUE(code == 1 || code == -1) << length << " " << atEnd;
                continue;
            }
            ASSERT_EQ(code, 0) << length;
            // What is there reads correctly; what is cut away fails.
            for (uint64_t at = 0; at < expected.size(); at += 500)
            {
                std::vector<uint8_t> out(500);
                uint64_t got = 0;
                if (reader->Read(at, out.size(), out.data(), &got))
                {
                    ASSERT_LE(got, 500u);
                    EXPECT_EQ(0, std::memcmp(out.data(), expected.data() + at, static_cast<size_t>(got))) << length;
                }
                else
                {
                    EXPECT_EQ(got, 0u);
                }
            }
            reader->Release();
            m_Readers.pop_back();
        }
    }
}

TEST_F(ArchiveReaderTest, CorruptBlockDataFailsAndIsNotKept)
{
    ArchiveFieldOffsets o;
    ArchiveTestBuilder builder = BadInputArchive();
    std::vector<uint8_t> bytes = builder.Build(&o);
    // Garbage over the LZ4 block and the LZMA block.
    const size_t lz4Start = o.dataStart + 100;
    for (size_t i = lz4Start; i < lz4Start + builder.blocks[1].stored.size(); i += 5)
        bytes[i] ^= 0x5A;
    const size_t lzmaStart = lz4Start + builder.blocks[1].stored.size();
    for (size_t i = lzmaStart + 5; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    int code = 99;
    ArchiveReader* reader = OpenFile(bytes, &code);
    ASSERT_EQ(code, 0);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        for (uint64_t at : {100ull, 2100ull})
        {
            std::vector<uint8_t> out(2000);
            uint64_t got = 5;
            const bool ok = reader->Read(at, out.size(), out.data(), &got);
            if (ok)
            {
                // A decoder that cannot tell may produce bytes, never past the block.
                EXPECT_LE(got, 3000u);
            }
            else
            {
                EXPECT_EQ(got, 0u);
            }
        }
    }
    EXPECT_EQ(ReadRange(*reader, 0, 100), TestArchiveData(100, 7));
}

TEST_F(ArchiveReaderTest, BlocksOfUnknownKindsFailToRead)
{
    for (uint16_t flags : {4, 9, 63, 0x42})
    {
        ArchiveTestBuilder builder;
        builder.blocks.push_back({100, 50, flags, std::vector<uint8_t>(50, 1)});
        int code = 99;
        ArchiveReader* reader = OpenFile(builder.Build(), &code);
        ASSERT_EQ(code, 0) << flags;
        bool ok = true;
        ReadRange(*reader, 0, 10, &ok);
        EXPECT_FALSE(ok) << flags;
    }
}

// Bytes that LZMA cannot shrink, so the stored block is as long as the data.
std::vector<uint8_t> NoiseData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> data(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : data)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return data;
}

// The data as one streamed block of the kind, in one node.
ArchiveTestBuilder StreamedArchive(const std::vector<uint8_t>& data, uint32_t kind)
{
    ArchiveTestBuilder builder;
    builder.AddBlock(data, kind, true);
    builder.AddNode("stream", 0, static_cast<int64_t>(data.size()));
    return builder;
}

TEST_F(ArchiveReaderTest, AStreamedBlockCutInsideItsSecondInputChunkReadsWhatIsThere)
{
    const std::vector<uint8_t> data = NoiseData(600000, 3);
    ArchiveTestBuilder builder = StreamedArchive(data, 1);
    ArchiveFieldOffsets o;
    const std::vector<uint8_t> whole = builder.Build(&o);
    ASSERT_GT(builder.blocks[0].stored.size(), 2u * 65536u);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(o.dataStart + 65536 + 100));
    int code = 99;
    ArchiveReader* reader = OpenMemory(cut, &code);
    ASSERT_EQ(code, 0);
    uint64_t delivered = 0;
    for (uint64_t at = 0; at < data.size(); at += 8192)
    {
        // The same read twice answers the same: nothing decoded is dropped.
        uint64_t counts[2] = {0, 0};
        for (uint64_t& count : counts)
        {
            std::vector<uint8_t> out(8192);
            uint64_t got = 0;
            if (reader->Read(at, out.size(), out.data(), &got))
            {
                ASSERT_LE(got, out.size());
                ASSERT_EQ(0, std::memcmp(out.data(), data.data() + at, static_cast<size_t>(got))) << at;
            }
            count = got;
        }
        EXPECT_EQ(counts[0], counts[1]) << at;
        delivered += counts[0];
        if (counts[0] < 8192)
            break;
    }
    // The first chunk decodes to nearly a window; nothing past the cut comes.
    EXPECT_GT(delivered, 60000u);
    EXPECT_LT(delivered, 65536u + 100u);
}

TEST_F(ArchiveReaderTest, StreamedBlocksLongerThanOneInputChunkCutAtItsEdges)
{
    const std::vector<uint8_t> data = NoiseData(200000, 8);
    for (uint32_t kind : {1u, 2u})
    {
        ArchiveTestBuilder builder = StreamedArchive(data, kind);
        ArchiveFieldOffsets o;
        const std::vector<uint8_t> whole = builder.Build(&o);
        const size_t stored = builder.blocks[0].stored.size();
        ASSERT_GT(stored, 3u * 65536u);
        const size_t cuts[] = {0, 1, 5, 6, 100, 65535, 65536, 65537, 65636, 131072, 131073, 196608 + 9, stored - 1};
        for (size_t cut : cuts)
        {
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(o.dataStart + cut));
            int code = 99;
            ArchiveReader* reader = OpenMemory(bytes, &code);
            ASSERT_EQ(code, 0) << kind << " " << cut;
            uint64_t at = 0;
            for (; at < data.size(); at += 8192)
            {
                std::vector<uint8_t> out(8192);
                uint64_t got = 0;
                const uint64_t want = std::min<uint64_t>(out.size(), data.size() - at);
                if (!reader->Read(at, want, out.data(), &got) || got == 0)
                    break;
                ASSERT_LE(got, want);
                ASSERT_EQ(0, std::memcmp(out.data(), data.data() + at, static_cast<size_t>(got))) << kind << " " << cut;
                if (got < want)
                    break;
            }
            // What came is never more than the stored bytes that are there can give.
            EXPECT_LE(at, kind == 1 ? cut + 65536 : data.size()) << kind << " " << cut;
            reader->Release();
            m_Readers.pop_back();
        }
    }
}

TEST_F(ArchiveReaderTest, AWindowDecodedIncompletelyIsReturnedByTheReadThatDecodedIt)
{
    // The table claims twice the bytes the stream holds: the second window
    // runs out of input half way and its decode answers incomplete.
    const std::vector<uint8_t> data = NoiseData(100000, 5);
    ArchiveTestBuilder builder = StreamedArchive(data, 1);
    ArchiveFieldOffsets o;
    std::vector<uint8_t> bytes = builder.Build(&o);
    PutBigEndian32(bytes, o.firstBlockEntry, 200000);
    int code = 99;
    ArchiveReader* reader = OpenMemory(bytes, &code);
    ASSERT_EQ(code, 0);
    uint64_t at = 0;
    for (; at < data.size(); at += 8192)
    {
        const uint64_t want = std::min<uint64_t>(8192, data.size() - at);
        std::vector<uint8_t> out(want);
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(at, want, out.data(), &got)) << at;
        ASSERT_EQ(got, want) << at;
        ASSERT_EQ(0, std::memcmp(out.data(), data.data() + at, static_cast<size_t>(want))) << at;
    }
    // Past what the stream holds: true and nothing, each time.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::vector<uint8_t> out(100);
        uint64_t got = 7;
        EXPECT_TRUE(reader->Read(150000, out.size(), out.data(), &got));
        EXPECT_EQ(got, 0u);
    }
}

TEST_F(ArchiveReaderTest, AStreamedBlockHoldingNoCompressedBytesDeliversNothing)
{
    // The finishing decode then has no input at all: the decoder still gets
    // a real address, and the read answers nothing, each time.
    const std::vector<uint8_t> data = NoiseData(1000, 6);
    ArchiveTestBuilder builder = StreamedArchive(data, 1);
    builder.blocks[0].compressedSize = 0;
    builder.blocks[0].stored.clear();
    std::vector<uint8_t> bytes = builder.Build();
    int code = 99;
    ArchiveReader* reader = OpenMemory(bytes, &code);
    ASSERT_EQ(code, 0);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::vector<uint8_t> out(data.size());
        uint64_t got = 7;
        reader->Read(0, out.size(), out.data(), &got);
        EXPECT_EQ(got, 0u) << attempt;
    }
}

TEST_F(ArchiveReaderTest, CompressedSizesBeyondTheFileAreRefusedBeforeAnythingIsReserved)
{
    struct Case
    {
        const char* name;
        bool packedInfo;
        bool atEnd;
        int openCode;
    };
    const Case cases[] = {
        {"packed block info longer than the file", true, false, -1},
        {"packed block info at the end longer than the file", true, true, -1},
        {"whole block longer than the file", false, false, 0},
    };
    for (const Case& c : cases)
    {
        ArchiveTestBuilder builder;
        builder.blockInfoKind = c.packedInfo ? 2 : 0;
        builder.blockInfoAtEnd = c.atEnd;
        builder.AddBlock(TestArchiveData(3000, 4), 2);
        builder.AddNode("a", 0, 3000);
        ArchiveFieldOffsets o;
        std::vector<uint8_t> bytes = builder.Build(&o);
        // totalSize claims 3.2 GB, so only the file's own length can tell.
        PutBigEndian64(bytes, o.totalSize, 3200000000ull);
        if (c.packedInfo)
        {
            // Both sizes: a packed section is never longer than what it unpacks to.
            PutBigEndian32(bytes, o.compressedBlockInfoSize, 60u << 20);
            PutBigEndian32(bytes, o.uncompressedBlockInfoSize, 60u << 20);
        }
        else
        {
            PutBigEndian32(bytes, o.firstBlockEntry + 4, 3150000000u);
        }
        orvix::test::EngineMessageCapture capture;
        int code = 99;
        ArchiveReader* reader = OpenMemory(bytes, &code);
        EXPECT_EQ(code, c.openCode) << c.name;
        EXPECT_EQ(capture.CountStartingWith("Unable to read header from archive file"), c.openCode == -1 ? 1 : 0)
            << c.name;
        if (code != 0)
            continue;
        std::vector<uint8_t> out(100);
        uint64_t got = 7;
        EXPECT_FALSE(reader->Read(0, out.size(), out.data(), &got)) << c.name;
    }
}
} // namespace
