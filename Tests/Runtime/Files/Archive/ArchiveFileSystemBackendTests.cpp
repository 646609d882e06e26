#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/MemoryFileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tests/Runtime/Files/Archive/ArchiveTestWriting.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::WriteTestArchive;

ArchiveReader* OpenReader(const std::string& path)
{
    ArchiveReader* reader = new (kMemFile, alignof(ArchiveReader), "", __LINE__) ArchiveReader(kMemFile);
    if (reader->OpenPath(EngineString(path.c_str()), 0) != kArchiveReadOk)
    {
        reader->Release();
        return nullptr;
    }
    return reader;
}

class ArchiveHandler : public ::testing::Test
{
protected:
    ArchiveHandler() : handler(kMemFile, "archive:/") {}

    std::string Path(const char* name) const { return folder.Path() + "/" + name; }

    std::string ReadAll(const char* path)
    {
        OpenFileAccess file;
        if (!file.Open(FileSystemEntry(path, &handler), kFileRead, 0))
            return "<closed>";
        std::string text(256, '\0');
        uint64_t got = 0;
        file.Read(text.size(), text.data(), &got);
        text.resize(got);
        return text;
    }

    std::vector<std::string> List(const char* path, bool recursive, bool* answer = nullptr)
    {
        FileEntryInfoList list;
        uint64_t context = 0;
        const bool listed = handler.Enumerate(FileSystemEntry(path, &handler), list, recursive, &context, 0);
        if (answer != nullptr)
            *answer = listed;
        std::vector<std::string> paths;
        for (uint64_t i = 0; i < list.size(); ++i)
            paths.push_back(list[i].path);
        return paths;
    }

    orvix::test::TemporaryFolder folder;
    ArchiveFileSystemBackend handler;
};

TEST_F(ArchiveHandler, KeysWithAndWithoutTheSlash)
{
    ASSERT_TRUE(WriteTestArchive(Path("one.orvix3d"), {{"x", "ex"}, {"a/b.bin", "bee"}}));
    ArchiveReader* reader = OpenReader(Path("one.orvix3d"));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(handler.MountArchive(reader));
    struct Case
    {
        const char* path;
        const char* key;
        const char* content;
    };
    const Case cases[] = {
        {"archive:/x", "x", "ex"},
        {"archive:x", "x", "ex"},
        {"archive:/a/b.bin", "a/b.bin", "bee"},
        {"archive:/missing", "missing", "<closed>"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(handler.OwnsPath(c.path));
        EXPECT_STREQ(handler.GetNodeKey(c.path), c.key);
        EXPECT_EQ(ReadAll(c.path), c.content) << c.path;
    }
    EXPECT_STREQ(handler.GetFileName("archive:/a/b"), "archive:/a/b");
    EXPECT_TRUE(handler.UnmountArchive(reader));
    EXPECT_FALSE(handler.HasArchives());
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(ArchiveHandler, LastMountedWinsAndUnmountingEitherHides)
{
    ASSERT_TRUE(WriteTestArchive(Path("first.orvix3d"), {{"a", "first"}}));
    ASSERT_TRUE(WriteTestArchive(Path("second.orvix3d"), {{"a", "second"}}));
    for (int unmounted = 0; unmounted < 2; ++unmounted)
    {
        ArchiveReader* readers[2] = {OpenReader(Path("first.orvix3d")), OpenReader(Path("second.orvix3d"))};
        ASSERT_NE(readers[0], nullptr);
        ASSERT_NE(readers[1], nullptr);
        handler.MountArchive(readers[0]);
        handler.MountArchive(readers[1]);
        EXPECT_EQ(ReadAll("archive:/a"), "second");
        handler.UnmountArchive(readers[unmounted]);
        EXPECT_FALSE(handler.Exists(FileSystemEntry("archive:/a", &handler))) << unmounted;
        EXPECT_TRUE(handler.HasArchives());
        handler.UnmountArchive(readers[1 - unmounted]);
        for (ArchiveReader* reader : readers)
        {
            reader->ReleaseFile();
            reader->Release();
        }
    }
}

TEST_F(ArchiveHandler, AnOpenNodeOutlivesItsUnmountedArchive)
{
    const std::string archive = Path("held.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"big", std::string(10000, 'q') + "tail"}}));
    ASSERT_TRUE(handler.MountArchiveFile(archive.c_str(), nullptr));
    OpenFileAccess file;
    ASSERT_TRUE(file.Open(FileSystemEntry("archive:/big", &handler), kFileRead, 0));
    ASSERT_TRUE(handler.UnmountArchiveFile(archive.c_str()));
    EXPECT_FALSE(handler.HasArchives());
    char tail[8] = {};
    uint64_t got = 0;
    EXPECT_TRUE(file.ReadAt(10000, 8, tail, &got));
    EXPECT_EQ(std::string(tail, got), "tail");
    EXPECT_TRUE(file.Close());
}

TEST_F(ArchiveHandler, NodesAreReadOnly)
{
    const std::string archive = Path("ro.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"n", "node"}}));
    ASSERT_TRUE(handler.MountArchiveFile(archive.c_str(), nullptr));
    const FilePermission modes[] = {kFileWrite, kFileReadWrite, kFileAppend};
    for (FilePermission mode : modes)
    {
        FileSystemEntry entry("archive:/n", &handler);
        entry.SetError(kFileErrorNone);
        EXPECT_FALSE(handler.Open(entry, mode, 0));
        EXPECT_EQ(entry.GetError(), kFileErrorNone);
    }
    FileSystemEntry entry("archive:/n", &handler);
    EXPECT_FALSE(handler.Delete(entry, false));
    EXPECT_FALSE(handler.CreateDirectory(entry));
    EXPECT_FALSE(handler.Move(entry, entry));
    EXPECT_EQ(entry.GetError(), kFileErrorNotSupported);
}

TEST_F(ArchiveHandler, SeekAndReadLimits)
{
    const std::string archive = Path("seek.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"first", "0123456789"}, {"last", "abcdefghij"}}));
    ASSERT_TRUE(handler.MountArchiveFile(archive.c_str(), nullptr));
    const char* const nodes[] = {"archive:/first", "archive:/last"};
    for (const char* node : nodes)
    {
        OpenFileAccess file;
        ASSERT_TRUE(file.Open(FileSystemEntry(node, &handler), kFileRead, 0));
        EXPECT_EQ(file.Size(), 10u);
        EXPECT_FALSE(file.Seek(0, kFileOriginEnd));
        EXPECT_FALSE(file.Seek(10, kFileOriginBegin));
        ASSERT_TRUE(file.Seek(9, kFileOriginBegin));
        char bytes[10] = {};
        uint64_t got = 99;
        EXPECT_TRUE(file.Read(10, bytes, &got));
        EXPECT_EQ(got, 1u) << node;
        got = 99;
        EXPECT_TRUE(file.ReadAt(10, 10, bytes, &got));
        EXPECT_EQ(got, 0u);
        got = 99;
        EXPECT_FALSE(file.ReadAt(11, 10, bytes, &got));
        EXPECT_EQ(got, 0u);
    }
}

TEST_F(ArchiveHandler, MountingAFileTwiceAndANonArchive)
{
    const std::string archive = Path("twice.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"t", "t"}}));
    EXPECT_TRUE(handler.MountArchiveFile(archive.c_str(), nullptr));
    EXPECT_FALSE(handler.MountArchiveFile(archive.c_str(), nullptr));
    EXPECT_TRUE(handler.UnmountArchiveFile(archive.c_str()));
    EXPECT_FALSE(handler.UnmountArchiveFile(archive.c_str()));
    {
        std::ofstream(Path("plain.txt")) << "not an archive at all";
    }
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(handler.MountArchiveFile(Path("plain.txt").c_str(), nullptr));
    EXPECT_FALSE(handler.HasArchives());
}

TEST_F(ArchiveHandler, NodesBelowTheArchiveFolderAndPrefixes)
{
    const std::string archive = Path("data.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"level0", "L0"}}));
    ASSERT_TRUE(handler.MountArchiveFile(archive.c_str(), "pre/"));
    EXPECT_TRUE(handler.OwnsPath((folder.Path() + "/pre/level0").c_str()));
    EXPECT_EQ(ReadAll((folder.Path() + "/pre/level0").c_str()), "L0");
    EXPECT_EQ(ReadAll("archive:/pre/level0"), "L0");
    EXPECT_EQ(ReadAll("archive:/level0"), "<closed>");
}

TEST_F(ArchiveHandler, MemoryArchivesNumberTheirFiles)
{
    const std::string archive = Path("memory.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"m", "in memory"}}));
    std::ifstream in(archive, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<char> other = bytes;
    EXPECT_TRUE(handler.MountMemoryArchive(bytes.data(), bytes.size(), false));
    EXPECT_FALSE(handler.MountMemoryArchive(bytes.data(), bytes.size(), false));
    EXPECT_EQ(ReadAll("archive:/m"), "in memory");
    EXPECT_TRUE(handler.MountMemoryArchive(other.data(), other.size(), false));
    MemoryFileSystemBackend* files = handler.GetMemoryFiles();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->Exists(FileSystemEntry("memarchive0", files)));
    EXPECT_TRUE(files->Exists(FileSystemEntry("memarchive2", files)));
    EXPECT_TRUE(handler.UnmountMemoryArchive(bytes.data()));
    EXPECT_FALSE(files->Exists(FileSystemEntry("memarchive0", files)));
    EXPECT_FALSE(handler.UnmountMemoryArchive(bytes.data()));
    EXPECT_TRUE(handler.UnmountMemoryArchive(other.data()));
    const char garbage[] = "garbage bytes that are no archive";
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(handler.MountMemoryArchive(garbage, sizeof(garbage), false));
    EXPECT_TRUE(files->HasSingleNode());
}

TEST_F(ArchiveHandler, Enumeration)
{
    const std::string archive = Path("list.orvix3d");
    ASSERT_TRUE(WriteTestArchive(archive, {{"data/", ""}, {"data/a", "a"}, {"data/sub/b", "b"}, {"data2", "2"},
                                           {"top", "t"}, {"ghost/c", "c"}}));
    ArchiveReader* reader = OpenReader(archive);
    ASSERT_NE(reader, nullptr);
    handler.MountArchive(reader);
    EXPECT_EQ(List("archive:", false),
              (std::vector<std::string>{"/data", "/data2", "/top"}));
    // The folder key is a plain prefix: data2 is listed with the folder. A
    // reader without a mount prefix makes every path absolute for this handler.
    EXPECT_EQ(List("data", true), (std::vector<std::string>{"/data/a", "/data/sub/b", "/data2"}));
    EXPECT_EQ(List("archive:/data/", false), (std::vector<std::string>{"/data/a", "/data2"}));
    bool answer = true;
    EXPECT_TRUE(List("ghost", true, &answer).empty());
    EXPECT_FALSE(answer);
    EXPECT_TRUE(handler.IsDirectory(FileSystemEntry("archive:/data", &handler)));
    EXPECT_FALSE(handler.IsDirectory(FileSystemEntry("archive:/top", &handler)));
    handler.UnmountArchive(reader);
    reader->ReleaseFile();
    reader->Release();
}
} // namespace
