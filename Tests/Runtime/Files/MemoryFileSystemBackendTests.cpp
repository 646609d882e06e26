#include "Runtime/Files/MemoryFileSystemBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"

namespace
{
class MemoryHandler : public ::testing::Test
{
protected:
    MemoryHandler() : memory("mem:/") {}

    FileSystemEntry Entry(const char* path) { return FileSystemEntry(path, &memory); }

    bool WriteText(const char* path, const std::string& text, FilePermission mode = kFileWrite)
    {
        OpenFileAccess file;
        uint64_t written = 0;
        return file.Open(Entry(path), mode, 0) && file.Write(text.size(), text.data(), &written) &&
               written == text.size() && file.Close();
    }

    std::string ReadText(const char* path)
    {
        OpenFileAccess file;
        if (!file.Open(Entry(path), kFileRead, 0))
            return "<closed>";
        std::string text(64, '\0');
        uint64_t read = 0;
        file.Read(text.size(), text.data(), &read);
        text.resize(read);
        return text;
    }

    std::vector<std::string> List(const char* path, bool recursive, uint32_t filter = 0, bool* answer = nullptr)
    {
        FileEntryInfoList list;
        FileSystemEntry folder = Entry(path);
        uint64_t context = 0;
        const bool listed = memory.Enumerate(folder, list, recursive, &context, filter);
        if (answer != nullptr)
            *answer = listed;
        std::vector<std::string> paths;
        for (uint64_t i = 0; i < list.size(); ++i)
            paths.push_back(list[i].path);
        return paths;
    }

    MemoryFileSystemBackend memory;
};

TEST_F(MemoryHandler, LetterCaseNamesOneFileListedAsCreated)
{
    ASSERT_TRUE(WriteText("mem:/Dir/File.TXT", "hello"));
    EXPECT_EQ(ReadText("mem:/dir/file.txt"), "hello");
    EXPECT_TRUE(memory.CreateDirectory(Entry("mem:/dir")));
    EXPECT_EQ(List("mem:/dir", false), std::vector<std::string>{"mem:/Dir/File.TXT"});
    // A relative folder path reports names without the root.
    EXPECT_EQ(List("dir", false), std::vector<std::string>{"Dir/File.TXT"});
}

TEST_F(MemoryHandler, AWriterExcludesOtherWritersAndReaders)
{
    OpenFileAccess writer;
    ASSERT_TRUE(writer.Open(Entry("mem:/new.bin"), kFileWrite, 0));
    EXPECT_TRUE(memory.IsInUse(Entry("mem:/new.bin")));
    OpenFileAccess second;
    EXPECT_FALSE(second.Open(Entry("mem:/NEW.bin"), kFileWrite, 0));
    OpenFileAccess reader;
    EXPECT_FALSE(reader.Open(Entry("mem:/new.bin"), kFileRead, 0));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(reader.Open(Entry("mem:/new.bin"), kFileRead, 0));
}

TEST_F(MemoryHandler, OpenModesEmptyAppendAndKeep)
{
    struct Case
    {
        FilePermission mode;
        const char* expected;
    };
    const Case cases[] = {
        {kFileWrite, "XY"},
        {kFileReadWrite, "XYcdef"},
        {kFileAppend, "abcdefXY"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText("mem:/m.txt", "abcdef"));
        ASSERT_TRUE(WriteText("mem:/m.txt", "XY", c.mode));
        EXPECT_EQ(ReadText("mem:/m.txt"), c.expected) << c.mode;
    }
}

TEST_F(MemoryHandler, FoldersReadEmptyAndRefuseWriting)
{
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/folder")));
    EXPECT_FALSE(memory.CreateDirectory(Entry("mem:/FOLDER")));
    EXPECT_EQ(ReadText("mem:/folder"), "");
    OpenFileAccess writer;
    EXPECT_FALSE(writer.Open(Entry("mem:/folder"), kFileWrite, 0));
    FileSystemEntry folder = Entry("mem:/folder");
    EXPECT_EQ(memory.Size(folder), 0u);
}

TEST_F(MemoryHandler, CopiesAreIndependentAfterAWrite)
{
    const char* const targets[] = {"mem:/b", "mem:/a"};
    for (const char* written : targets)
    {
        ASSERT_TRUE(WriteText("mem:/a", "original"));
        ASSERT_TRUE(memory.Copy(Entry("mem:/a"), Entry("mem:/b")));
        EXPECT_EQ(memory.GetContentUseCount("mem:/a"), 2);
        ASSERT_TRUE(WriteText(written, "changed"));
        const char* other = written == targets[0] ? "mem:/a" : "mem:/b";
        EXPECT_EQ(ReadText(written), "changed");
        EXPECT_EQ(ReadText(other), "original") << written;
    }
    EXPECT_FALSE(memory.Copy(Entry("mem:/missing"), Entry("mem:/c")));
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/folder")));
    EXPECT_FALSE(memory.Copy(Entry("mem:/folder"), Entry("mem:/c")));
}

TEST_F(MemoryHandler, DeletingFoldersWalksChildrenOnly)
{
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/ab")));
    ASSERT_TRUE(WriteText("mem:/ab.txt", "x"));
    ASSERT_TRUE(WriteText("mem:/abc", "x"));
    EXPECT_TRUE(memory.Delete(Entry("mem:/ab"), false));
    EXPECT_TRUE(memory.Exists(Entry("mem:/ab.txt")));
    EXPECT_TRUE(memory.Exists(Entry("mem:/abc")));

    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/ab")));
    ASSERT_TRUE(WriteText("mem:/ab/x", "x"));
    ASSERT_TRUE(WriteText("mem:/ab/y", "y"));
    EXPECT_FALSE(memory.Delete(Entry("mem:/ab"), false));
    EXPECT_TRUE(memory.Exists(Entry("mem:/ab")));
    EXPECT_TRUE(memory.Exists(Entry("mem:/ab/x")));
    EXPECT_TRUE(memory.Exists(Entry("mem:/ab/y")));
    EXPECT_TRUE(memory.Delete(Entry("mem:/ab"), true));
    EXPECT_FALSE(memory.Exists(Entry("mem:/ab/x")));
    EXPECT_TRUE(memory.Exists(Entry("mem:/ab.txt")));

    EXPECT_FALSE(memory.Delete(Entry("mem:/"), true));
    EXPECT_TRUE(memory.IsDirectory(Entry("mem:/")));
    EXPECT_FALSE(memory.Delete(Entry("mem:/missing"), false));
}

TEST_F(MemoryHandler, AnOpenFileKeepsReadingAfterDelete)
{
    ASSERT_TRUE(WriteText("mem:/gone.txt", "still here"));
    OpenFileAccess reader;
    ASSERT_TRUE(reader.Open(Entry("mem:/gone.txt"), kFileRead, 0));
    EXPECT_TRUE(memory.Delete(Entry("mem:/gone.txt"), false));
    char text[16] = {};
    uint64_t read = 0;
    EXPECT_TRUE(reader.Read(sizeof(text), text, &read));
    EXPECT_EQ(std::string(text, read), "still here");
}

TEST_F(MemoryHandler, MoveRules)
{
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/src")));
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/dst")));
    EXPECT_FALSE(memory.Move(Entry("mem:/src"), Entry("mem:/dst")));

    ASSERT_TRUE(WriteText("mem:/src/One.txt", "1"));
    ASSERT_TRUE(WriteText("mem:/src/sub/two.txt", "2"));
    ASSERT_TRUE(memory.Move(Entry("mem:/src"), Entry("mem:/moved")));
    EXPECT_FALSE(memory.Exists(Entry("mem:/src")));
    EXPECT_FALSE(memory.Exists(Entry("mem:/src/One.txt")));
    EXPECT_TRUE(memory.IsDirectory(Entry("mem:/moved")));
    EXPECT_EQ(ReadText("mem:/moved/one.txt"), "1");
    EXPECT_EQ(ReadText("mem:/moved/sub/two.txt"), "2");

    ASSERT_TRUE(WriteText("mem:/f1", "first"));
    ASSERT_TRUE(WriteText("mem:/f2", "second"));
    ASSERT_TRUE(memory.Move(Entry("mem:/f1"), Entry("mem:/f2")));
    EXPECT_EQ(ReadText("mem:/f2"), "first");
    EXPECT_FALSE(memory.Exists(Entry("mem:/f1")));
    EXPECT_FALSE(memory.Move(Entry("mem:/f2"), Entry("mem:/F2")));
    EXPECT_FALSE(memory.Move(Entry("mem:/"), Entry("mem:/root")));
}

TEST_F(MemoryHandler, FilesNeedNoParentFolder)
{
    ASSERT_TRUE(WriteText("mem:/x/y.bin", "data"));
    EXPECT_FALSE(memory.IsDirectory(Entry("mem:/x")));
    bool answer = true;
    EXPECT_TRUE(List("mem:/x", true, 0, &answer).empty());
    EXPECT_FALSE(answer);
    EXPECT_EQ(List("mem:/", true), std::vector<std::string>{"mem:/x/y.bin"});
    EXPECT_TRUE(List("mem:/", false).empty());
    FileSystemEntry file = Entry("mem:/x/y.bin");
    EXPECT_EQ(memory.Size(file), 4u);
}

TEST_F(MemoryHandler, EnumerationFilters)
{
    const char* const files[] = {"mem:/.hidden", "mem:/CVS", "mem:/notes~", "mem:/plain", "mem:/old.TMP"};
    for (const char* path : files)
        ASSERT_TRUE(WriteText(path, "x"));
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/folder")));
    ASSERT_TRUE(WriteText("mem:/folder/deep", "x"));
    struct Case
    {
        uint32_t filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"mem:/.hidden", "mem:/CVS", "mem:/folder", "mem:/notes~", "mem:/old.TMP", "mem:/plain"}},
        {0x20, {"mem:/folder", "mem:/old.TMP", "mem:/plain"}},
        {0x40, {"mem:/.hidden", "mem:/CVS", "mem:/folder", "mem:/notes~", "mem:/plain"}},
        {0x10, {"mem:/.hidden", "mem:/CVS", "mem:/notes~", "mem:/old.TMP", "mem:/plain"}},
        {0x8, {"mem:/folder"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List("mem:/", false, c.filter), c.expected) << c.filter;
}

TEST_F(MemoryHandler, PathQuestions)
{
    EXPECT_TRUE(memory.OwnsPath("x/mem:/y"));
    EXPECT_FALSE(memory.OwnsPath("/tmp/y"));
    EXPECT_TRUE(memory.IsAbsolutePath("mem:/y"));
    EXPECT_FALSE(memory.IsAbsolutePath("y"));
    EXPECT_STREQ(memory.ToAbsolutePath("y").c_str(), "mem:/y");
    EXPECT_STREQ(memory.GetFileName("mem:/a/b.txt"), "b.txt");
    EXPECT_STREQ(memory.GetName(), "Memory");
    ASSERT_TRUE(WriteText("mem:/a/b.txt", "x"));
    EngineString parent;
    EXPECT_FALSE(memory.GetParentPath("mem:/a/b.txt", parent));
    ASSERT_TRUE(memory.CreateDirectory(Entry("mem:/a")));
    EXPECT_TRUE(memory.GetParentPath("mem:/a/b.txt", parent));
    EXPECT_TRUE(memory.SetFlags(Entry("mem:/a/b.txt"), 4, 4));
    EXPECT_TRUE(memory.IsMarked(Entry("mem:/a/b.txt")));
    EXPECT_FALSE(memory.CreateEmptyFile(Entry("mem:/a/b.txt")));
    EXPECT_TRUE(memory.CreateEmptyFile(Entry("mem:/empty")));
    EXPECT_FALSE(memory.IsDirectory(Entry("mem:/empty")));
}

TEST_F(MemoryHandler, FilesFromCallerBuffers)
{
    char bytes[] = "buffer";
    ASSERT_TRUE(memory.CreateFileFromBuffer("memarchive0", bytes, 6, false));
    EXPECT_EQ(ReadText("memarchive0"), "buffer");
    EXPECT_FALSE(memory.HasSingleNode());
    EXPECT_TRUE(memory.Delete(Entry("memarchive0"), false));
    EXPECT_TRUE(memory.HasSingleNode());
}

TEST(FileSystemMemoryHandler, AcquiredTwiceReleasedOnceStaysMounted)
{
    FileSystem* fileSystem = GetFileSystem();
    ASSERT_NE(fileSystem, nullptr);
    EXPECT_STRNE(fileSystem->FindHandler("mem:/x")->GetName(), "Memory");
    FileSystemBackend* first = fileSystem->AcquireMemoryFileSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "Memory");
    EXPECT_EQ(fileSystem->AcquireMemoryFileSystem(), first);
    fileSystem->ReleaseMemoryFileSystem();
    EXPECT_EQ(fileSystem->FindHandler("mem:/x"), first);
    {
        OpenFileAccess file;
        ASSERT_TRUE(file.OpenPath("mem:/through/fs.txt", kFileWrite, 0));
        uint64_t written = 0;
        EXPECT_TRUE(file.Write(2, "ok", &written));
    }
    EXPECT_TRUE(FileSystemEntry("mem:/through/FS.txt").Exists());
    fileSystem->ReleaseMemoryFileSystem();
    EXPECT_STRNE(fileSystem->FindHandler("mem:/x")->GetName(), "Memory");
}
} // namespace
