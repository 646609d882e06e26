#include "Runtime/Files/LocalFileSystemBackend.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::TemporaryFolder;

LocalFileSystemBackend& Local()
{
    return *GetFileSystem()->GetLocalBackend();
}

TEST(LocalFileSystemBackend, ParentPathAndFileName)
{
    const struct
    {
        const char* path;
        bool hasParent;
        const char* parent;
    } parents[] = {
        {"/a/b/", true, "/a"}, {"/a", true, ""},         {"name", false, "kept"}, {"///", false, "kept"},
        {"", false, "kept"},   {"a\\b\\c", true, "a/b"}, {"/a//b", true, "/a/"},
    };
    for (const auto& c : parents)
    {
        EngineString parent("kept");
        EXPECT_EQ(Local().GetParentPath(c.path, parent), c.hasParent) << c.path;
        EXPECT_STREQ(parent.c_str(), c.parent) << c.path;
    }
    const struct
    {
        const char* path;
        const char* name;
    } names[] = {{"dir/file.txt", "file.txt"},
                 {"dir\\file.txt", "file.txt"},
                 {"file.txt", "file.txt"},
                 {"/a\\b/c", "c"},
                 {"dir/", ""}};
    for (const auto& c : names)
        EXPECT_STREQ(Local().GetFileName(c.path), c.name) << c.path;

    TemporaryFolder folder;
    folder.WriteFile("child", "x");
    const FileSystemEntry entry(folder.PathOf("child").c_str());
    FileSystemEntry parent;
    ASSERT_TRUE(entry.GetParent(parent));
    EXPECT_EQ(std::string(parent.GetPath()), folder.Path());
    EXPECT_TRUE(parent.IsExistingDirectory());
}

TEST(LocalFileSystemBackend, OpenRecordsTheErrorCode)
{
    TemporaryFolder folder;
    folder.WriteFile("file", "x");
    const struct
    {
        std::string path;
        FilePermission mode;
        bool opens;
        int32_t error;
    } cases[] = {
        {folder.PathOf("missing"), kFileRead, false, kFileErrorNotFound},
        {folder.PathOf("file/below"), kFileWrite, false, kFileErrorFailure}, // ENOTDIR
        {folder.PathOf("no/such/folder"), kFileAppend, false, kFileErrorNotFound},
        {folder.PathOf("file"), kFileRead, true, kFileErrorNone},
        {folder.PathOf("created"), kFileReadWrite, true, kFileErrorNone},
    };
    for (const auto& c : cases)
    {
        OpenFileAccess access;
        EXPECT_EQ(access.OpenPath(c.path.c_str(), c.mode, 0), c.opens) << c.path;
        EXPECT_EQ(access.GetEntry().GetError(), c.error) << c.path;
        EXPECT_TRUE(access.IsOpen()) << "an attempted open counts as open";
        // A failed open closes quietly; the destructor closes again harmlessly.
        EXPECT_TRUE(access.Close()) << c.path;
        EXPECT_TRUE(access.Close()) << c.path;
    }
}

TEST(LocalFileSystemBackend, CreatedFilesAskForReadAndWriteForEveryone)
{
    TemporaryFolder folder;
    const mode_t previous = umask(0);
    const FilePermission modes[] = {kFileWrite, kFileReadWrite, kFileAppend};
    int index = 0;
    for (const FilePermission mode : modes)
    {
        const std::string path = folder.PathOf("created" + std::to_string(index++));
        OpenFileAccess access;
        ASSERT_TRUE(access.OpenPath(path.c_str(), mode, 0)) << mode;
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666u) << mode;
    }
    umask(previous);
}

TEST(LocalFileSystemBackend, SeekPositionAndShortReadsThroughTheDescriptor)
{
    TemporaryFolder folder;
    folder.WriteFile("data", "0123456789");
    OpenFileAccess access;
    ASSERT_TRUE(access.OpenPath(folder.PathOf("data").c_str(), kFileReadWrite, 0));
    char buffer[4] = {};
    uint64_t count = 0;
    ASSERT_TRUE(access.Read(3, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "012");
    EXPECT_EQ(access.Position(), 3);
    const struct
    {
        int64_t offset;
        FileOrigin origin;
        int64_t position;
    } seeks[] = {{2, kFileOriginCurrent, 5}, {-1, kFileOriginEnd, 9}, {1, kFileOriginBegin, 1}};
    for (const auto& s : seeks)
    {
        EXPECT_TRUE(access.Seek(s.offset, s.origin));
        EXPECT_EQ(access.Position(), s.position);
    }
    EXPECT_FALSE(access.Seek(-100, kFileOriginBegin));
    ASSERT_TRUE(access.ReadAt(8, 4, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "89");
    ASSERT_TRUE(access.WriteAt(0, 2, "ab", &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(access.Position(), 2);
    EXPECT_TRUE(access.Close());
    EXPECT_EQ(TemporaryFolder::ReadFile(folder.PathOf("data")), "ab23456789");
    // Closed: every access answers false or 0 without touching the error.
    EXPECT_FALSE(access.Read(1, buffer, &count));
    EXPECT_EQ(access.Position(), 0);
    EXPECT_EQ(access.GetEntry().GetError(), kFileErrorNone);
}

TEST(LocalFileSystemBackend, ACopyOfAnOpenEntryIsClosedAndClean)
{
    TemporaryFolder folder;
    folder.WriteFile("data", "x");
    OpenFileAccess access;
    ASSERT_TRUE(access.OpenPath(folder.PathOf("data").c_str(), kFileRead, 0));
    ASSERT_NE(access.GetEntry().GetOpenData(), nullptr);
    access.GetEntry().SetError(kFileErrorFailure);
    const FileSystemEntry copy(access.GetEntry());
    EXPECT_EQ(copy.GetOpenData(), nullptr);
    EXPECT_EQ(copy.GetError(), kFileErrorNone);
    EXPECT_STREQ(copy.GetPath(), access.GetEntry().GetPath());
    FileSystemEntry assigned;
    assigned = access.GetEntry();
    EXPECT_EQ(assigned.GetOpenData(), nullptr);
    // The original still reads.
    char c = 0;
    uint64_t count = 0;
    EXPECT_TRUE(access.Read(1, &c, &count));
}

TEST(LocalFileSystemBackend, PathOperations)
{
    TemporaryFolder folder;
    folder.WriteFile("file", "content");
    ASSERT_EQ(symlink(folder.PathOf("file").c_str(), folder.PathOf("link").c_str()), 0);
    FileSystemEntry file(folder.PathOf("file").c_str());
    FileSystemEntry link(folder.PathOf("link").c_str());
    FileSystemEntry missing(folder.PathOf("missing").c_str());

    // ResolveLink binds the target to the real path.
    FileSystemEntry target;
    ASSERT_TRUE(link.ResolveLink(target));
    char real[4096];
    ASSERT_NE(realpath(folder.PathOf("file").c_str(), real), nullptr);
    EXPECT_STREQ(target.GetPath(), real);
    EXPECT_FALSE(missing.ResolveLink(target));

    // ExistsUnless: false when the option is set, else Exists.
    EXPECT_TRUE(Local().ExistsUnless(file, false));
    EXPECT_FALSE(Local().ExistsUnless(file, true));
    EXPECT_FALSE(Local().ExistsUnless(missing, false));

    // SetReadOnly clears every write bit; clearing it sets the owner's again.
    chmod(folder.PathOf("file").c_str(), 0666);
    ASSERT_TRUE(file.SetReadOnly(true));
    struct stat status;
    ASSERT_EQ(stat(folder.PathOf("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    EXPECT_TRUE(file.IsReadOnly());
    ASSERT_TRUE(file.SetReadOnly(false));
    ASSERT_EQ(stat(folder.PathOf("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_FALSE(missing.SetReadOnly(true));

    // Handler copy within the local disk.
    FileSystemEntry copy(folder.PathOf("copy").c_str());
    ASSERT_TRUE(Local().Copy(file, copy));
    EXPECT_EQ(TemporaryFolder::ReadFile(folder.PathOf("copy")), "content");
    EXPECT_FALSE(Local().Copy(missing, copy));

    // Size and length through the path; the local handler keeps no flags.
    EXPECT_EQ(file.Size(), 7u);
    EXPECT_TRUE(file.SetFlags(10, 10));
    EXPECT_FALSE(file.IsMarked());
    EXPECT_FALSE(Local().DeleteTree(file));
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.Touch());
    EXPECT_GT(file.GetLastModificationTime().ticks, DateTime::kUnixEpochTicks);

    // Creating: an existing file refuses, a new one is empty; a folder once.
    EXPECT_FALSE(file.CreateEmptyFile());
    FileSystemEntry fresh(folder.PathOf("fresh").c_str());
    EXPECT_TRUE(fresh.CreateEmptyFile());
    EXPECT_EQ(fresh.Size(), 0u);
    FileSystemEntry sub(folder.PathOf("sub").c_str());
    EXPECT_TRUE(sub.CreateDirectory());
    EXPECT_FALSE(sub.CreateDirectory());
    EXPECT_TRUE(sub.IsExistingDirectory());
}

TEST(LocalFileSystemBackend, EnumerationRecordsTimeLinkAndHiddenFlags)
{
    TemporaryFolder folder;
    folder.WriteFile("plain", "x");
    folder.WriteFile(".hidden", "x");
    ASSERT_EQ(mkdir(folder.PathOf("dir").c_str(), 0755), 0);
    ASSERT_EQ(symlink(folder.PathOf("dir").c_str(), folder.PathOf("dirlink").c_str()), 0);
    FileEntryInfoList list;
    ASSERT_TRUE(GetFileSystem()->Enumerate(folder.Path().c_str(), list, false, 0));
    ASSERT_EQ(list.size(), 4u);
    const struct
    {
        const char* name;
        bool isDirectory;
        bool isSymbolicLink;
        bool isHidden;
    } expected[] = {
        {"plain", false, false, false},
        {".hidden", false, false, true},
        {"dir", true, false, false},
        {"dirlink", true, true, false},
    };
    for (const auto& e : expected)
    {
        const FileEntryInfo* found = nullptr;
        for (uint64_t i = 0; i < list.size(); ++i)
            if (std::string(list[i].path) == folder.PathOf(e.name))
                found = &list[i];
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->isDirectory, e.isDirectory) << e.name;
        EXPECT_EQ(found->isSymbolicLink, e.isSymbolicLink) << e.name;
        EXPECT_EQ(found->isHidden, e.isHidden) << e.name;
        EXPECT_GT(found->lastModificationTime.ticks, DateTime::kUnixEpochTicks) << e.name;
    }
    // A trailing separator is not doubled.
    FileEntryInfoList again;
    ASSERT_TRUE(GetFileSystem()->Enumerate((folder.Path() + "/").c_str(), again, false, 0));
    EXPECT_EQ(std::string(again[0].path).find("//"), std::string::npos);
    FileEntryInfoList none;
    EXPECT_FALSE(GetFileSystem()->Enumerate(folder.PathOf("plain").c_str(), none, false, 0));
    EXPECT_EQ(none.size(), 0u);
}

TEST(LocalFileSystemBackend, AFolderIsInUseWhenAFileInsideIsLocked)
{
    TemporaryFolder folder;
    ASSERT_EQ(mkdir(folder.PathOf("outer").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.PathOf("outer/inner").c_str(), 0755), 0);
    folder.WriteFile("outer/inner/held", "x");
    FileSystemEntry held(folder.PathOf("outer/inner/held").c_str());
    FileSystemEntry outer(folder.PathOf("outer").c_str());
    EXPECT_FALSE(outer.IsInUse());
    OpenFileAccess holder;
    ASSERT_TRUE(held.Lock(kFileLockExclusive, &holder));
    EXPECT_TRUE(held.IsInUse());
    EXPECT_TRUE(outer.IsInUse());
    EXPECT_FALSE(FileSystemEntry(folder.PathOf("missing").c_str()).IsInUse());
    ASSERT_TRUE(holder.GetEntry().Lock(kFileUnlock, nullptr));
    EXPECT_FALSE(outer.IsInUse());
}
} // namespace
