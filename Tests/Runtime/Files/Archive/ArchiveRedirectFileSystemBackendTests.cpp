#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestWriting.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
ArchiveReader* OpenReader(const std::string& path)
{
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), "", __LINE__) ArchiveReader(kMemFile);
    EXPECT_EQ(reader->OpenPath(EngineString(path.c_str()), 0), kArchiveReadOk);
    return reader;
}

std::string ReadThroughFileSystem(const char* path)
{
    OpenFileAccess file;
    if (!file.OpenPath(path, kFileRead, 0))
        return "<closed>";
    char text[64] = {};
    uint64_t got = 0;
    file.Read(sizeof(text), text, &got);
    return std::string(text, got);
}

class ArchiveRedirect : public ::testing::Test
{
protected:
    ~ArchiveRedirect() override { DestroyArchiveRedirectFileSystem(); }
    orvix::test::TemporaryFolder folder;
};

TEST_F(ArchiveRedirect, MountedOnlyWhileBundlesAreLoaded)
{
    const std::string path = folder.Path() + "/bundle";
    ASSERT_TRUE(orvix::test::WriteTestArchive(path, {{"x", "bundle x"}}));
    FileSystem* fileSystem = GetFileSystem();
    ArchiveRedirectFileSystemBackend* redirect = GetArchiveRedirectFileSystem();
    EXPECT_EQ(GetArchiveRedirectFileSystem(), redirect);
    EXPECT_EQ(fileSystem->FindHandler("archive:/x"), fileSystem->GetDefaultHandler());

    ArchiveReader* reader = OpenReader(path);
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_EQ(fileSystem->FindHandler("archive:/x"), redirect);
    ArchiveFileSystemBackend* inner = redirect->GetInnerArchive();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(FileSystemEntry("archive:/x").GetHandler(), inner);
    EXPECT_EQ(ReadThroughFileSystem("archive:/x"), "bundle x");

    redirect->UnmountArchive(reader);
    EXPECT_FALSE(redirect->IsRegistered());
    EXPECT_EQ(fileSystem->FindHandler("archive:/x"), fileSystem->GetDefaultHandler());
    ASSERT_TRUE(redirect->MountArchive(reader));
    EXPECT_TRUE(redirect->IsRegistered());
    EXPECT_EQ(redirect->GetInnerArchive(), inner);
    redirect->UnmountArchive(reader);
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(ArchiveRedirect, PathTextRules)
{
    ArchiveRedirectFileSystemBackend* redirect = GetArchiveRedirectFileSystem();
    struct Case
    {
        const char* path;
        bool absolute;
        const char* relative;
        const char* made;
    };
    const Case cases[] = {
        {"archive:/x", true, "x", "archive:/x"},
        {"archive:x", false, "archive:x", "archive:/archive:x"},
        {"archive://a/b", true, "a/b", "archive://a/b"},
        {"x", false, "x", "archive:/x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(redirect->IsAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_STREQ(redirect->ToRelativePath(c.path), c.relative);
        EXPECT_STREQ(redirect->ToAbsolutePath(c.path).c_str(), c.made);
    }
}

TEST_F(ArchiveRedirect, RedirectTargetsAreCutToTheEntryLength)
{
    ArchiveRedirectFileSystemBackend* redirect = GetArchiveRedirectFileSystem();
    const std::string shortTarget = folder.Path() + "/target.txt";
    const std::string longTarget = "/" + std::string(1200, 'a');
    redirect->AddRedirect("archive:/short", shortTarget.c_str());
    redirect->AddRedirect("archive:/long", longTarget.c_str());
    EXPECT_TRUE(redirect->IsRegistered());
    FileSystemEntry shortEntry("archive:/short");
    EXPECT_EQ(std::string(shortEntry.GetPath()), shortTarget);
    EXPECT_STREQ(shortEntry.GetHandler()->GetName(), "Local");
    FileSystemEntry longEntry("archive:/long");
    EXPECT_EQ(std::string(longEntry.GetPath()), longTarget.substr(0, 1039));
    redirect->RemoveRedirect("archive:/short");
    redirect->RemoveRedirect("archive:/long");
    // Without an inner handler the unmount test does not pass.
    EXPECT_TRUE(redirect->IsRegistered());
    EXPECT_STREQ(FileSystemEntry("archive:/short").GetPath(), "archive:/short");
}
} // namespace
