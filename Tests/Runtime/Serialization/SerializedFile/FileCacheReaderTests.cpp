#include "Runtime/Serialization/SerializedFile/FileCacheReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Tests/Runtime/Serialization/SerializedFile/SerializedFileTestHelpers.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

using namespace orvix::test;

namespace
{
constexpr uint64_t kBlock = 16;

// A file of 56 bytes: 3 full blocks of 16 and a last block of 8; byte i is i.
std::string WriteNumberedFile(const TemporaryFolder& folder, size_t size = 56)
{
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(i));
    return folder.WriteFile("numbered.bin", bytes);
}

std::vector<FileCacheReadCommand*> g_Queued;
void RecordQueued(FileCacheReadCommand& command)
{
    g_Queued.push_back(&command);
}

class FileCacheReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        if (!FileSystemExists())
            CreateFileSystem();
        g_Queued.clear();
    }
    void TearDown() override { SetFileCacheReadQueue(nullptr); }
    TemporaryFolder folder;
};
} // namespace

TEST_F(FileCacheReaderTest, ReadAheadQueuesTheNextBlockIntoTheOtherBuffer)
{
    SetFileCacheReadQueue(&RecordQueued);
    FileCacheReader reader(kMemSerialization, EngineString(WriteNumberedFile(folder).c_str()), kBlock, true);
    ASSERT_EQ(reader.GetFileLength(), 56u);
    char* start = nullptr;
    char* end = nullptr;
    reader.LockCacheBlock(0, start, end);
    ASSERT_EQ(end - start, 16);
    EXPECT_EQ(start[5], 5);
    EXPECT_EQ(reader.GetBufferBlock(1), 0) << "block 0 goes into buffer 1";
    EXPECT_TRUE(reader.IsBufferLocked(1));
    EXPECT_EQ(reader.GetBufferBlock(0), 1) << "block 1 is queued into buffer 0";
    EXPECT_EQ(reader.GetCommand(0).GetStatus(), FileCacheReadCommand::kQueued);
    ASSERT_EQ(g_Queued.size(), 1u);
    reader.UnlockCacheBlock(0);
    EXPECT_FALSE(reader.IsBufferLocked(1));

    // The read thread performs it while block 1 is waited for.
    std::thread readThread([] { g_Queued[0]->ReadNow(); });
    reader.LockCacheBlock(1, start, end);
    readThread.join();
    ASSERT_EQ(end - start, 16);
    EXPECT_EQ(start[0], 16);
    EXPECT_TRUE(reader.IsBufferLocked(0)) << "block 1 is used from buffer 0";
    reader.UnlockCacheBlock(1);
    // Block 2 was queued into buffer 1 meanwhile; performing it completes the read-ahead.
    ASSERT_EQ(g_Queued.size(), 2u);
    g_Queued[1]->ReadNow();
    reader.LockCacheBlock(2, start, end);
    EXPECT_EQ(start[0], 32);
    reader.UnlockCacheBlock(2);
    // The read-ahead of the last block; nothing is queued past the end.
    ASSERT_EQ(g_Queued.size(), 3u);
    EXPECT_EQ(g_Queued[2]->offset, 48u);
    EXPECT_EQ(g_Queued[2]->size, 8u);
    g_Queued[2]->ReadNow();
    reader.LockCacheBlock(3, start, end);
    reader.UnlockCacheBlock(3);
    EXPECT_EQ(g_Queued.size(), 3u);
}

TEST_F(FileCacheReaderTest, BlockRanges)
{
    FileCacheReader reader(kMemSerialization, EngineString(WriteNumberedFile(folder).c_str()), kBlock, false);
    struct Case
    {
        int32_t block;
        ptrdiff_t length;
        int first;
    } cases[] = {{0, 16, 0}, {3, 8, 48}, {2, 16, 32}, {4, 0, -1}, {100, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases)
    {
        char* start = reinterpret_cast<char*>(1);
        char* end = reinterpret_cast<char*>(1);
        reader.LockCacheBlock(c.block, start, end);
        EXPECT_EQ(end - start, c.length) << "block " << c.block;
        if (c.first >= 0)
        {
            EXPECT_EQ(start[0], c.first) << "block " << c.block;
        }
        else
        {
            EXPECT_EQ(start, nullptr) << "a block past the end is an empty range, not old bytes";
        }
        reader.UnlockCacheBlock(c.block);
    }
    EXPECT_EQ(reader.GetCacheSize(), kBlock);
}

TEST_F(FileCacheReaderTest, DirectReadPastTheEndLogsAndZeroFills)
{
    FileCacheReader reader(kMemSerialization, EngineString(WriteNumberedFile(folder).c_str()), kBlock, false);
    char bytes[8];
    std::memset(bytes, 0x55, sizeof(bytes));
    EngineMessageCapture capture;
    reader.DirectRead(bytes, 52, 8);
    EXPECT_EQ(capture.CountStartingWith("m_FileSize - position < size"), 1);
    EXPECT_EQ(bytes[0], 52);
    EXPECT_EQ(bytes[3], 55);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[7], 0);
    reader.DirectRead(bytes, 0, 8);
    EXPECT_EQ(capture.CountStartingWith("m_FileSize - position < size"), 1);
}

TEST_F(FileCacheReaderTest, FileShrunkAfterOpeningGivesZerosNotStaleBytes)
{
    const std::string path = WriteNumberedFile(folder);
    FileCacheReader reader(kMemSerialization, EngineString(path.c_str()), kBlock, false);
    char* start = nullptr;
    char* end = nullptr;
    reader.LockCacheBlock(0, start, end);
    reader.UnlockCacheBlock(0);
    ASSERT_EQ(::truncate(path.c_str(), 20), 0);
    EngineMessageCapture capture;
    reader.LockCacheBlock(2, start, end);
    ASSERT_EQ(end - start, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(start[i], 0) << i;
    EXPECT_EQ(capture.CountStartingWith("The file '"), 1);
}

TEST_F(FileCacheReaderTest, OnlyRegularFilesCount)
{
    const std::string regular = WriteNumberedFile(folder);
    const std::string fifo = folder.PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(IsRegularSerializedFile(EngineString(regular.c_str())));
    EXPECT_FALSE(IsRegularSerializedFile(EngineString(fifo.c_str())));
    EXPECT_FALSE(IsRegularSerializedFile(EngineString(folder.Path().c_str())));
    EXPECT_FALSE(IsRegularSerializedFile(EngineString(folder.PathOf("missing").c_str())));
    // Opening the FIFO as a file reads nothing and does not block.
    FileCacheReader reader(kMemSerialization, EngineString(fifo.c_str()), kBlock, false);
    EXPECT_EQ(reader.GetFileLength(), 0u);
}

// A path that turns from a regular file into a FIFO between any check and
// the open: the open itself must refuse the FIFO rather than block on it.
TEST_F(FileCacheReaderTest, AFifoSwappedInBeforeTheOpenDoesNotBlock)
{
    const std::string regular = WriteNumberedFile(folder);
    const std::string fifo = folder.PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<int> opened{0};
    const bool finished = OpensWithoutBlockingWhileAFifoIsSwappedIn(
        regular, fifo, folder.PathOf("swapped"),
        [&](const std::string& link) {
            SerializedFileHandle handle;
            const uint64_t length = handle.GetLength(EngineString(link.c_str()));
            EXPECT_TRUE(length == 0 || length == 56) << length;
            opened.fetch_add(1, std::memory_order_relaxed);
        },
        3000);
    EXPECT_TRUE(finished) << "the open blocked on the FIFO after " << opened.load() << " opens";
}

TEST_F(FileCacheReaderTest, SerializedFileSizeLimit)
{
    struct Case
    {
        const char* name;
        off_t size;
        int32_t expected;
        int messages;
    } cases[] = {{"4294967296 bytes", static_cast<off_t>(4294967296LL), 2, 1},
                 {"4294967295 bytes reaches the header check", static_cast<off_t>(4294967295LL), -1, 0}};
    for (const Case& c : cases)
    {
        const std::string path = folder.PathOf("sparse.assets");
        folder.WriteFile("sparse.assets", "");
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        SerializedObjectFile* file = NewSerializedObjectFile();
        EngineMessageCapture capture;
        EXPECT_EQ(file->InitializeRead(EngineString(path.c_str()), nullptr, 7168, false, 0, 0, -1), c.expected)
            << c.name;
        EXPECT_EQ(capture.CountStartingWith("Serialized file size of "), c.messages) << c.name;
        if (c.messages == 1)
        {
            const std::string text = capture.Messages()[0].text;
            EXPECT_NE(text.find("(4294967296 bytes) exceeds maximum. File name: "), std::string::npos) << text;
            EXPECT_NE(text.find("(4294967295 bytes) cannot be loaded by the player."), std::string::npos) << text;
        }
        ReleaseSerializedObjectFile(file);
    }
}
