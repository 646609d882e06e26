#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class AsyncReadManagerTest : public ::testing::Test
{
protected:
    AsyncReadManagerTest() { CreateAsyncReadManager(); }
    ~AsyncReadManagerTest() override { DestroyAsyncReadManager(); }

    AsyncReadManager& Manager() { return *GetAsyncReadManager(); }

    std::string MakeFile(const std::string& name, const std::string& content)
    {
        return m_Folder.WriteFile(name, content);
    }

    static void Fill(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t offset, uint64_t size)
    {
        command.path = path.c_str();
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
    }

    // Reads through the worker and waits.
    int32_t ReadQueued(const std::string& path, char* buffer, uint64_t offset, uint64_t size)
    {
        AsyncReadCommand command;
        Fill(command, path, buffer, offset, size);
        Manager().Request(command);
        Manager().WaitForCompletion(command);
        return command.status.load();
    }

    orvix::test::TemporaryFolder m_Folder;
};

TEST_F(AsyncReadManagerTest, QueuedAndSynchronousReadsOfRanges)
{
    const std::string path = MakeFile("data.bin", "0123456789abcdef");
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        int32_t status;
        const char* bytes;
    };
    const Case cases[] = {
        {0, 4, 0, "0123"}, {10, 6, 0, "abcdef"}, {15, 1, 0, "f"}, {16, 1, 2, ""},
        {14, 5, 2, ""},    {100, 3, 2, ""},      {16, 0, 0, ""},  {500, 0, 0, ""},
    };
    for (bool queued : {true, false})
    {
        for (const Case& c : cases)
        {
            char buffer[32] = {};
            AsyncReadCommand command;
            Fill(command, path, buffer, c.offset, c.size);
            EXPECT_EQ(command.status.load(), kAsyncReadNeverRequested);
            if (queued)
            {
                Manager().Request(command);
                Manager().WaitForCompletion(command);
            }
            else
            {
                Manager().SyncRead(command);
            }
            EXPECT_EQ(command.status.load(), c.status) << c.offset << " " << c.size << " queued " << queued;
            if (c.status == 0)
            {
                EXPECT_EQ(std::string(buffer, c.size), c.bytes);
            }
        }
    }
}

TEST_F(AsyncReadManagerTest, TenFilesStayOpenElevenInACycleReopen)
{
    for (int count : {10, 11})
    {
        std::vector<std::string> paths;
        const std::string prefix = "f" + std::to_string(count) + "_";
        for (int i = 0; i < count; ++i)
            paths.push_back(MakeFile(prefix + std::to_string(i), "old"));
        char buffer[4];
        for (const std::string& path : paths)
            ASSERT_EQ(ReadQueued(path, buffer, 0, 3), 0);
        // Replaced on disk: a file kept open still reads the old bytes, a reopened one the new.
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(unlink(paths[i].c_str()), 0);
            MakeFile(prefix + std::to_string(i), "new");
        }
        int reopened = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const std::string& path : paths)
            {
                ASSERT_EQ(ReadQueued(path, buffer, 0, 3), 0);
                reopened += std::string(buffer, 3) == "new" ? 1 : 0;
            }
        }
        // Ten fit; with eleven each read finds its file evicted by the ten before it.
        EXPECT_EQ(reopened, count == 10 ? 0 : 22) << count;
        Manager().CloseAllFiles();
    }
}

TEST_F(AsyncReadManagerTest, CloseFileForgetsTheOpenFile)
{
    const std::string path = MakeFile("closed.bin", "first");
    char buffer[8];
    ASSERT_EQ(ReadQueued(path, buffer, 0, 5), 0);
    // Replaced on disk: the kept file still reads the old bytes until closed.
    ASSERT_EQ(unlink(path.c_str()), 0);
    MakeFile("closed.bin", "second");
    ASSERT_EQ(ReadQueued(path, buffer, 0, 5), 0);
    EXPECT_EQ(std::string(buffer, 5), "first");
    Manager().CloseFile(EngineString(path.c_str()));
    ASSERT_EQ(ReadQueued(path, buffer, 0, 6), 0);
    EXPECT_EQ(std::string(buffer, 6), "second");
}

TEST_F(AsyncReadManagerTest, MissingFilesAndCancelledCommands)
{
    orvix::test::EngineMessageCapture log;
    const std::string missing = m_Folder.PathOf("missing.bin");
    char buffer[4];
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(ReadQueued(missing, buffer, 0, 1), 2);
    EXPECT_EQ(log.CountStartingWith(("Could not open file " + missing + " for read").c_str()), 3);
    EXPECT_EQ(log.Messages().back().mode, kLogModeError);

    const size_t before = log.Messages().size();
    AsyncReadCommand command;
    Fill(command, missing, buffer, 0, 1);
    command.cancel = 1;
    Manager().Request(command);
    Manager().WaitForCompletion(command);
    EXPECT_EQ(command.status.load(), 2);
    // Not even an open was tried.
    EXPECT_EQ(log.Messages().size(), before);
}

TEST_F(AsyncReadManagerTest, WaitingReturnsAtOnceUnlessQueued)
{
    AsyncReadCommand command;
    for (int32_t status : {0, 2, 3})
    {
        command.status = status;
        Manager().WaitForCompletion(command);
        EXPECT_EQ(command.status.load(), status);
        EXPECT_FALSE(command.waiting);
    }
    // A status set by hand wakes a waiter just as the worker does.
    command.status = kAsyncReadQueued;
    std::atomic<bool> returned(false);
    std::thread waiter([&] {
        Manager().WaitForCompletion(command);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    Manager().SetStatus(command, kAsyncReadDone);
    waiter.join();
    EXPECT_TRUE(returned.load());
}

TEST_F(AsyncReadManagerTest, CommandsCompleteInRequestOrder)
{
    std::string content(100000, 'x');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 26);
    const std::string path = MakeFile("ordered.bin", content);
    constexpr int kCount = 64;
    std::vector<AsyncReadCommand> commands(kCount);
    std::vector<std::vector<char>> buffers(kCount, std::vector<char>(1000));
    for (int i = 0; i < kCount; ++i)
    {
        Fill(commands[i], path, buffers[i].data(), static_cast<uint64_t>(i) * 1000, 1000);
        Manager().Request(commands[i]);
    }
    // Once the last is done, every earlier one is done too.
    Manager().WaitForCompletion(commands[kCount - 1]);
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(commands[i].status.load(), 0) << i;
        EXPECT_EQ(std::memcmp(buffers[i].data(), content.data() + i * 1000, 1000), 0) << i;
    }
}

TEST(AsyncReadManagerLifetime, DestroyingTheManagerCompletesWhatIsQueued)
{
    orvix::test::TemporaryFolder folder;
    const std::string path = folder.WriteFile("big.bin", std::string(1 << 20, 'q'));
    for (int round = 0; round < 5; ++round)
    {
        CreateAsyncReadManager();
        constexpr int kCount = 200;
        std::vector<AsyncReadCommand> commands(kCount);
        std::vector<std::vector<char>> buffers(kCount, std::vector<char>(1 << 16));
        for (int i = 0; i < kCount; ++i)
        {
            commands[i].path = path.c_str();
            commands[i].buffer = buffers[i].data();
            commands[i].size = buffers[i].size();
            commands[i].offset = static_cast<uint64_t>(i % 16) << 16;
            GetAsyncReadManager()->Request(commands[i]);
        }
        std::atomic<bool> woke(false);
        AsyncReadManager* manager = GetAsyncReadManager();
        AsyncReadCommand& last = commands[kCount - 1];
        std::thread waiter([&] {
            manager->WaitForCompletion(last);
            woke = true;
        });
        // The manager goes once the waiter blocks on the command (or has returned).
        while (!last.waiting && !woke)
            std::this_thread::yield();
        DestroyAsyncReadManager();
        waiter.join();
        EXPECT_TRUE(woke.load());
        for (int i = 0; i < kCount; ++i)
            EXPECT_TRUE(commands[i].status.load() == 0 || commands[i].status.load() == 2) << i;
        EXPECT_EQ(GetAsyncReadManager(), nullptr);
    }
}
} // namespace

namespace
{
TEST(AsyncReadManagerLifetime, EngineInitialisationCreatesTheManager)
{
    // An earlier test of this process may have run the start already and
    // destroyed its manager since: a stop lets the start run every entry again.
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    AsyncReadManager* manager = GetAsyncReadManager();
    ASSERT_NE(manager, nullptr);
    // Creating again keeps the one manager of the process.
    CreateAsyncReadManager();
    EXPECT_EQ(GetAsyncReadManager(), manager);
    DestroyAsyncReadManager();
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}
} // namespace
