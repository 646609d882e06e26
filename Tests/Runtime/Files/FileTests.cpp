#include "Runtime/Files/File.h"

#include <atomic>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

// Claims paths beginning with "counted:" and counts the attempts to open them.
class CountingHandler : public LocalFileSystemBackend
{
public:
    CountingHandler() : LocalFileSystemBackend(kMemFile) {}
    bool OwnsPath(const char* path) override { return std::string(path).rfind("counted:", 0) == 0 && path[8] != 0; }
    bool IsAbsolutePath(const char* path) override { return OwnsPath(path); }
    bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) override
    {
        ++opens;
        if (std::string(entry.GetPath()).rfind("counted:", 0) == 0)
            entry.SetBoundPath(std::string(entry.GetPath() + 8).c_str());
        return LocalFileSystemBackend::Open(entry, mode, flags);
    }
    bool Close(FileSystemEntry& entry) override
    {
        const bool closed = LocalFileSystemBackend::Close(entry);
        return failClose ? false : closed;
    }
    std::atomic<int> opens{0};
    bool failClose = false;
};

class FileTest : public ::testing::Test
{
protected:
    void SetUp() override { GetFileSystem()->Mount(&m_Handler); }
    void TearDown() override { GetFileSystem()->Unmount(&m_Handler); }

    CountingHandler m_Handler;
    orvix::test::TemporaryFolder m_Folder;
};

TEST_F(FileTest, RetryFlagMakesFiveAttemptsFourWaitsApart)
{
    File file;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(E("counted:/no/such/file"), kFileRead, 3));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(m_Handler.opens.load(), 5);
    EXPECT_GE(seconds, 0.8);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, WithoutRetryOneAttempt)
{
    File file;
    EXPECT_FALSE(file.Open(E("counted:/no/such/file"), kFileRead, 0));
    EXPECT_EQ(m_Handler.opens.load(), 1);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, CloseOfANeverOpenedFileIsQuietlyTrue)
{
    orvix::test::EngineMessageCapture log;
    File file;
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(FileTest, ReadingPastTheEndGivesWhatIsThere)
{
    m_Folder.WriteFile("data", std::string(105, 'x'));
    File file;
    ASSERT_TRUE(file.Open(E(m_Folder.PathOf("data")), kFileRead, 0));
    char buffer[10];
    EXPECT_EQ(file.Read(100, buffer, 10), 5u);
    EXPECT_EQ(file.GetPosition(), 105u);
    EXPECT_EQ(file.GetFileLength(), 105u);
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, WritesAdvanceThePosition)
{
    File file;
    ASSERT_TRUE(file.Open(E(m_Folder.PathOf("out")), kFileWrite, 0));
    EXPECT_TRUE(file.Write("abc", 3));
    EXPECT_TRUE(file.Write(10, "z", 1));
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_TRUE(file.SetLength(4));
    EXPECT_TRUE(file.Lock(kFileLockExclusive));
    EXPECT_TRUE(file.Lock(kFileUnlock));
    file.Close();
    EXPECT_EQ(orvix::test::TemporaryFolder::ReadFile(m_Folder.PathOf("out")), std::string("abc\0", 4));
}

TEST_F(FileTest, AFailingCloseIsReportedAndTheFileClosed)
{
    m_Folder.WriteFile("data", "x");
    File file;
    ASSERT_TRUE(file.Open(E("counted:" + m_Folder.PathOf("data")), kFileRead, 0));
    m_Handler.failClose = true;
    orvix::test::EngineMessageCapture log;
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(log.CountStartingWith("Closing file counted:"), 1);
    EXPECT_EQ(log.Messages()[0].line, 477);
}
} // namespace
