#include "Runtime/Files/FileSystem.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text) { return EngineString(text.data(), text.size()); }
std::string S(const EngineString& text) { return std::string(text.c_str(), text.size()); }

TEST(FileSystem, ResolvePathOfTheLocalHandler)
{
    FileSystem& fileSystem = GetFileSystem();
    const EngineString previous = fileSystem.SetCurrentDirectory(E("/work/dir"));
    EXPECT_EQ(S(fileSystem.ResolvePath(E("/abs/x"))), "/abs/x");
    EXPECT_EQ(S(fileSystem.ResolvePath(E("rel/x"))), "/work/dir/rel/x");
    const char* home = getenv("HOME");
    EXPECT_EQ(S(fileSystem.ResolvePath(E("~/x"))), std::string(home != nullptr ? home : "") + "/x");
    EXPECT_TRUE(fileSystem.IsAbsolutePath(E("/a")));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(E("a")));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(E("")));
    EXPECT_EQ(S(fileSystem.GetLastErrorText()), "");
    fileSystem.SetCurrentDirectory(previous);
}

TEST(FileSystem, CurrentDirectoryIsCutAt1039Characters)
{
    FileSystem& fileSystem = GetFileSystem();
    const EngineString previous = fileSystem.SetCurrentDirectory(E(std::string(1500, 'd')));
    EXPECT_EQ(fileSystem.GetCurrentDirectory().size(), kMaxEnginePathLength);
    fileSystem.SetCurrentDirectory(previous);
}

TEST(FileSystemEntry, WithoutAHandlerEverythingAnswersFalseOrZero)
{
    FileSystemEntry entry(E(""));
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.CreateDirectory());
    EXPECT_FALSE(entry.CreateFile());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_EQ(entry.GetModificationTime(), DateTime());
    EXPECT_FALSE(entry.IsInUse());
    EXPECT_FALSE(entry.Touch());
    FileSystemEntry other;
    EXPECT_FALSE(entry.RealPath(other));
    EXPECT_FALSE(entry.Move(other, kFileMoveReplace));
    OpenFileAccess access;
    EXPECT_FALSE(access.Open(entry, kFileRead, 0));
    EXPECT_TRUE(access.Close());
    EXPECT_FALSE(FileExists(E("")));
    EXPECT_EQ(GetFileLength(E("")), 0u);
}

TEST(FileSystem, EnumerationComesInChunksOf32)
{
    orvix::test::TemporaryFolder folder;
    for (int i = 0; i < 70; ++i)
        folder.WriteFile("f" + std::to_string(i), "");
    FileEnumerationResult result;
    EXPECT_TRUE(GetFileSystem().Enumerate(E(folder.Path()), result, false, 0));
    EXPECT_EQ(result.count, 70);
    EXPECT_EQ(std::string(result[69].path).rfind(folder.Path(), 0), 0u);
    FreeEnumerationResult(result);
    EXPECT_EQ(result.chunks, nullptr);
}

TEST(OpenFileAccess, ModesAndPositions)
{
    orvix::test::TemporaryFolder folder;
    const FileSystemEntry entry(E(folder.PathOf("f")));
    OpenFileAccess access;
    ASSERT_TRUE(access.Open(entry, kFileWrite, 0));
    uint64_t count = 0;
    EXPECT_TRUE(access.Write(3, "abc", &count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(access.WriteAt(5, 1, "z", &count));
    EXPECT_EQ(access.Size(), 6u);
    EXPECT_TRUE(access.SetLength(4));
    EXPECT_TRUE(access.Close());
    ASSERT_TRUE(access.Open(entry, kFileAppend, 0));
    EXPECT_TRUE(access.Write(2, "de", &count));
    access.Close();
    ASSERT_TRUE(access.Open(entry, kFileRead, 0));
    char buffer[8] = {};
    EXPECT_TRUE(access.Read(8, buffer, &count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string("abc\0de", 6));
    EXPECT_FALSE(access.Open(FileSystemEntry(E(folder.Path())), kFileRead, 0));
}

TEST(FileSystemEntry, ALockedFileIsInUse)
{
    orvix::test::TemporaryFolder folder;
    folder.WriteFile("locked", "x");
    const FileSystemEntry entry(E(folder.PathOf("locked")));
    OpenFileAccess holder;
    EXPECT_FALSE(entry.IsInUse());
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
    EXPECT_TRUE(entry.IsInUse());
    EXPECT_TRUE(FileSystemEntry(E(folder.Path())).IsInUse());
    EXPECT_TRUE(entry.Lock(kFileUnlock, &holder));
    EXPECT_FALSE(entry.IsInUse());
}
} // namespace
