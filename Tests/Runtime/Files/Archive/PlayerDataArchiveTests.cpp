// The packed player data installed by the file system: the archive handler
// chained in front of the local disk.
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Runtime/Files/ChainFileSystemBackend.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestWriting.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
std::string ReadAll(const std::string& path)
{
    OpenFileAccess file;
    if (!file.OpenPath(path.c_str(), kFileRead, 0))
        return "<closed>";
    char text[64] = {};
    uint64_t got = 0;
    file.Read(sizeof(text), text, &got);
    return std::string(text, got);
}

void WriteDiskFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool DiskPathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The player data archive stays mounted for the file system's life: the
// tests after this one get a file system of their own, as a new process has.
struct FreshFileSystemAfterwards
{
    ~FreshFileSystemAfterwards()
    {
        DestroyFileSystem();
        CreateFileSystem();
    }
};

TEST(PlayerDataArchive, ArchiveShadowsLooseFilesAndChangesReachTheDisk)
{
    FreshFileSystemAfterwards freshFileSystem;
    orvix::test::TemporaryFolder folder;
    const std::string root = folder.Path();
    const std::string archive = root + "/data.orvix3d";
    ASSERT_TRUE(orvix::test::WriteTestArchive(archive, {{"shared.txt", "from archive"}, {"packed.txt", "packed"}}));
    WriteDiskFile(root + "/shared.txt", "from disk");
    WriteDiskFile(root + "/disk.txt", "disk only");

    FileSystem* fileSystem = GetFileSystem();
    {
        orvix::test::EngineMessageCapture capture;
        ASSERT_TRUE(fileSystem->MountPlayerDataArchive(EngineString(root.c_str()), EngineString(archive.c_str())));
        EXPECT_EQ(capture.CountConsoleLines("Loading player data from " + archive), 1);
        EXPECT_EQ(capture.CountStartingWith("Failed to install"), 0);
    }
    EXPECT_STREQ(fileSystem->GetDefaultHandler()->GetName(), "Chain");
    struct Case
    {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"/shared.txt", "from archive"},
        {"/packed.txt", "packed"},
        {"/disk.txt", "disk only"},
        {"/missing.txt", "<closed>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(root + c.name), c.content) << c.name;

    EXPECT_TRUE(FileSystemEntry((root + "/made").c_str()).CreateDirectory());
    EXPECT_TRUE(DiskPathExists(root + "/made"));
    EXPECT_TRUE(FileSystemEntry((root + "/disk.txt").c_str()).Delete(false));
    EXPECT_FALSE(DiskPathExists(root + "/disk.txt"));
    // The archive refuses the delete; the loose file goes.
    EXPECT_TRUE(FileSystemEntry((root + "/shared.txt").c_str()).Delete(false));
    EXPECT_FALSE(DiskPathExists(root + "/shared.txt"));
    EXPECT_EQ(ReadAll(root + "/shared.txt"), "from archive");
    EXPECT_FALSE(FileSystemEntry((root + "/nowhere/x").c_str()).IsDirectory());
}

TEST(PlayerDataArchive, AFileThatIsNoArchiveIsReported)
{
    orvix::test::TemporaryFolder folder;
    const std::string archive = folder.Path() + "/data.orvix3d";
    WriteDiskFile(archive, "this is not an archive container");
    FileSystem fileSystem(kMemFile);
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(
        fileSystem.MountPlayerDataArchive(EngineString(folder.Path().c_str()), EngineString(archive.c_str())));
    EXPECT_EQ(capture.CountConsoleLines("Failed to install Player data archive: " + archive + "!"), 1);
}

TEST(ChainHandler, MembersAreAskedFromTheLastAdded)
{
    orvix::test::TemporaryFolder folder;
    ChainFileSystemBackend chain;
    FileSystemEntry nothing("x", &chain);
    EXPECT_FALSE(chain.Exists(nothing));
    EXPECT_EQ(chain.Size(nothing), 0u);
    EXPECT_FALSE(chain.IsAbsolutePath("/x"));
    FileSystemBackend* local = GetFileSystem()->GetLocalBackend();
    chain.AddHandler(local);
    chain.AddHandler(local);
    chain.RemoveHandler(local);
    EXPECT_TRUE(chain.GetHandlers().empty());
    chain.SetOnlyHandler(local);
    ASSERT_EQ(chain.GetHandlers().size(), 1u);
    WriteDiskFile(folder.Path() + "/a.txt", "abc");
    FileSystemEntry entry((folder.Path() + "/a.txt").c_str(), &chain);
    EXPECT_TRUE(chain.Exists(entry));
    EXPECT_EQ(chain.Size(entry), 3u);
    FileSystemEntry missing((folder.Path() + "/none").c_str(), &chain);
    EXPECT_FALSE(chain.DeleteTree(missing));
    FileEntryInfoList list;
    uint64_t context = 0;
    chain.AddHandler(local);
    FileSystemEntry dir(folder.Path().c_str(), &chain);
    EXPECT_TRUE(chain.Enumerate(dir, list, false, &context, 0));
    // Each member lists the folder.
    EXPECT_EQ(list.size(), 2u);
}
} // namespace
