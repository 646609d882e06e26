#include "Runtime/Files/InMemoryFile.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/BlockedMemoryFileData.h"
#include "Runtime/Files/ContiguousMemoryFileData.h"
#include "Runtime/Files/MemoryFileEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Files/StreamFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
MemoryFileData* ContentOf(const std::string& text)
{
    BlockedMemoryFileData* data = new (kMemFile, 16, "", __LINE__) BlockedMemoryFileData(kMemFile, 8192);
    data->WriteAt(0, text.size(), text.data());
    return data;
}

TEST(InMemoryFile, SeeksAndReadsAtTheEndInReadMode)
{
    MemoryFileData* content = ContentOf("hello world");
    InMemoryFile file(kMemFile, content, kFileRead);
    content->Release();
    EXPECT_EQ(content->GetRefCount(), 1);
    ASSERT_TRUE(file.Seek(0, kFileOriginEnd));
    EXPECT_EQ(file.Position(), 11u);
    char buffer[4];
    uint64_t got = 99;
    EXPECT_TRUE(file.Read(4, buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(file.Seek(1, kFileOriginCurrent));
    EXPECT_EQ(file.Position(), 11u);
    EXPECT_FALSE(file.ReadAt(12, 1, buffer, &got));
    EXPECT_EQ(got, 0u);

    struct SeekCase
    {
        int64_t offset;
        FileOrigin origin;
        bool ok;
        uint64_t position;
    };
    const SeekCase seeks[] = {
        {3, kFileOriginBegin, true, 3},           {2, kFileOriginCurrent, true, 5}, {-5, kFileOriginCurrent, true, 0},
        {-1, kFileOriginCurrent, false, 0},       {12, kFileOriginBegin, false, 0}, {11, kFileOriginBegin, true, 11},
        {4, static_cast<FileOrigin>(9), true, 0}, {0, kFileOriginEnd, true, 11},
    };
    for (const SeekCase& s : seeks)
    {
        EXPECT_EQ(file.Seek(s.offset, s.origin), s.ok) << s.offset << " " << s.origin;
        EXPECT_EQ(file.Position(), s.position) << s.offset << " " << s.origin;
    }
    EXPECT_TRUE(file.Seek(6, kFileOriginBegin));
    ASSERT_TRUE(file.Read(4, buffer, nullptr));
    EXPECT_EQ(std::string(buffer, 4), "worl");
    EXPECT_EQ(file.Position(), 10u);
    EXPECT_TRUE(file.IsRandomAccess());
}

TEST(InMemoryFile, ModesDecideWhatIsAllowed)
{
    struct Case
    {
        FilePermission mode;
        bool read;
        bool write;
    };
    const Case cases[] = {
        {kFileRead, true, false},
        {kFileWrite, false, true},
        {kFileReadWrite, true, true},
        {kFileAppend, false, true},
    };
    for (const Case& c : cases)
    {
        MemoryFileData* content = ContentOf("abc");
        InMemoryFile file(kMemFile, content, c.mode);
        char buffer[3] = {};
        uint64_t count = 7;
        EXPECT_EQ(file.ReadAt(0, 3, buffer, &count), c.read) << c.mode;
        EXPECT_EQ(file.WriteAt(3, 2, "de", &count), c.write) << c.mode;
        EXPECT_EQ(file.SetLength(10), c.write) << c.mode;
        // A refused write leaves the content as it was.
        EXPECT_EQ(content->GetSize(), c.write ? 10u : 3u) << c.mode;
        content->Release();
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_FALSE(file.ReadAt(0, 1, buffer, nullptr));
    }
}

TEST(InMemoryFile, WithoutContentItMakesItsOwn)
{
    InMemoryFile file(kMemFile, nullptr, kFileReadWrite);
    ASSERT_TRUE(file.IsOpen());
    auto* blocked = static_cast<BlockedMemoryFileData*>(file.GetContent());
    EXPECT_EQ(blocked->GetBlockSize(), 8192u);
    uint64_t written = 0;
    ASSERT_TRUE(file.Write(5, "12345", &written));
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(file.Position(), 5u);
    EXPECT_EQ(file.Size(), 5u);
}

TEST(MemoryFileEntry, ABufferEntryInReadWriteModeNeverRunsPastTheBuffer)
{
    uint8_t buffer[16] = {};
    FileSystemEntry entry;
    ASSERT_TRUE(MakeMemoryBufferEntry(entry, kMemFile, kFileReadWrite, buffer, sizeof(buffer), false));
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_STREQ(entry.GetPath(), "");
    OpenFileAccess access;
    ASSERT_TRUE(access.Open(entry, kFileReadWrite, 0));
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    uint64_t written = 0;
    ASSERT_TRUE(access.WriteAt(0, 32, source.data(), &written));
    EXPECT_EQ(written, 16u);
    ASSERT_TRUE(access.WriteAt(16, 4, source.data(), &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(buffer[15], 16);
    EXPECT_EQ(access.Size(), 16u);
    ASSERT_TRUE(access.Seek(4, kFileOriginBegin));
    EXPECT_EQ(access.Position(), 4);
    uint8_t out[4];
    uint64_t got = 0;
    ASSERT_TRUE(access.Read(4, out, &got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(out[0], 5);
    EXPECT_TRUE(access.Close());
    // Closing destroyed the accessor with the file; the entry of the access is bare.
    EXPECT_EQ(access.GetEntry().GetAccessor(), nullptr);
}

TEST(MemoryFileEntry, OwnedBuffersAndExistingContent)
{
    void* owned = AllocateMemory(8, 16, kMemFile);
    std::memcpy(owned, "ownedbuf", 8);
    FileSystemEntry entry;
    ASSERT_TRUE(MakeMemoryBufferEntry(entry, kMemFile, kFileRead, owned, 8, true));
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(entry, kFileRead, 0));
        char out[8];
        uint64_t got = 0;
        ASSERT_TRUE(access.ReadAt(0, 8, out, &got));
        EXPECT_EQ(std::string(out, 8), "ownedbuf");
        EXPECT_FALSE(access.WriteAt(0, 1, "x", &got));
    } // the destructor closes, freeing the owned buffer with the content

    MemoryFileData* content = ContentOf("shared");
    FileSystemEntry shared;
    ASSERT_TRUE(MakeMemoryFileDataEntry(shared, kMemFile, kFileRead, content, false));
    EXPECT_EQ(content->GetRefCount(), 2);
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(shared, kFileRead, 0));
        EXPECT_EQ(access.Size(), 6u);
        access.Close();
    }
    EXPECT_EQ(content->GetRefCount(), 1);
    content->Release();
}

TEST(StreamFileAccess, ANonOwningAccessorLeavesTheFileOpen)
{
    MemoryFileData* content = ContentOf("kept");
    InMemoryFile file(kMemFile, content, kFileRead);
    content->Release();
    FileSystemEntry entry;
    ASSERT_TRUE(MakeStreamFileEntry(entry, kMemFile, &file, false));
    OpenFileAccess access;
    ASSERT_TRUE(access.Open(entry, kFileRead, 0));
    EXPECT_EQ(access.GetEntry().GetOpenData(), &file);
    EXPECT_FALSE(access.SetLength(1));
    EXPECT_TRUE(access.Close());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 4u);
}
} // namespace
