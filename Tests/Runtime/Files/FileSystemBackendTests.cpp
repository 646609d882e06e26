#include "Runtime/Files/FileSystemBackend.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"

namespace
{
// Implements only what a handler must: everything else keeps the base's answer.
class MinimalBackend : public FileSystemBackend
{
public:
    explicit MinimalBackend(const char* prefix) : m_Prefix(prefix) {}

    bool Open(FileSystemEntry&, FilePermission, uint32_t) override { return false; }
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return true; }
    bool Seek(FileSystemEntry&, int64_t, FileOrigin) override { return false; }
    int64_t Position(FileSystemEntry&) override { return 0; }
    bool SetLength(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry&) override { return 0; }

    bool OwnsPath(const char* path) override { return std::strncmp(path, m_Prefix, std::strlen(m_Prefix)) == 0; }
    EngineString ToAbsolutePath(const char* path) override { return EngineString(path); }
    bool IsAbsolutePath(const char* path) override { return OwnsPath(path); }
    void Bind(FileSystemEntry& entry) override
    {
        entry.SetHandler(this);
        entry.SetAccessor(this);
        ++binds;
    }
    void Unbind(FileSystemEntry&) override { ++unbinds; }
    bool IsDirectory(const FileSystemEntry&) override { return false; }
    bool CreateDirectory(const FileSystemEntry&) override { return false; }
    bool Delete(const FileSystemEntry&, bool recursive) override
    {
        deletedRecursively = recursive;
        return false;
    }
    bool Enumerate(const FileSystemEntry&, FileEntryInfoList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(const FileSystemEntry&) override { return true; }

    int binds = 0;
    int unbinds = 0;
    bool deletedRecursively = false;

private:
    const char* m_Prefix;
};

TEST(FileSystemBackend, OperationsAHandlerLeavesOutAnswerUnsupported)
{
    MinimalBackend backend("min:/");
    FileSystemEntry target;
    const struct
    {
        const char* name;
        bool (*operation)(FileSystemEntry& entry, FileSystemEntry& other);
    } cases[] = {
        {"IsMarked", [](FileSystemEntry& e, FileSystemEntry&) { return e.IsMarked(); }},
        {"IsSymbolicLink", [](FileSystemEntry& e, FileSystemEntry&) { return e.IsSymbolicLink(); }},
        {"IsReadOnly", [](FileSystemEntry& e, FileSystemEntry&) { return e.IsReadOnly(); }},
        {"GetLastModificationTime",
         [](FileSystemEntry& e, FileSystemEntry&) { return e.GetLastModificationTime() != DateTime(); }},
        {"IsInUse", [](FileSystemEntry& e, FileSystemEntry&) { return e.IsInUse(); }},
        {"ResolveLink", [](FileSystemEntry& e, FileSystemEntry& o) { return e.ResolveLink(o); }},
        {"Lock", [](FileSystemEntry& e, FileSystemEntry&) { return e.Lock(kFileLockShared, nullptr); }},
        {"SetReadOnly", [](FileSystemEntry& e, FileSystemEntry&) { return e.SetReadOnly(true); }},
        {"Touch", [](FileSystemEntry& e, FileSystemEntry&) { return e.Touch(); }},
        {"Copy", [](FileSystemEntry& e, FileSystemEntry& o) { return e.GetHandler()->Copy(e, o); }},
        {"Move", [](FileSystemEntry& e, FileSystemEntry& o) { return e.GetHandler()->Move(e, o); }},
        {"ExistsUnless", [](FileSystemEntry& e, FileSystemEntry&) { return e.GetHandler()->ExistsUnless(e, false); }},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry("min:/item", &backend);
        FileSystemEntry other("min:/other", &backend);
        EXPECT_FALSE(c.operation(entry, other)) << c.name;
        EXPECT_EQ(entry.GetError(), kFileErrorNotSupported) << c.name;
    }

    // Quiet defaults: false (or nothing) without an error.
    FileSystemEntry entry("min:/item", &backend);
    EXPECT_FALSE(entry.SetFlags(1, 1));
    EXPECT_FALSE(entry.CreateEmptyFile());
    EngineString parent("unchanged");
    EXPECT_FALSE(backend.GetParentPath("min:/a/b", parent));
    EXPECT_STREQ(parent.c_str(), "unchanged");
    EXPECT_EQ(backend.GetFileName("min:/a/b"), nullptr);
    EXPECT_STREQ(backend.GetName(), "");
    EXPECT_FALSE(backend.ResolvesRelativePaths());
    FileExtendedInfo info;
    EXPECT_FALSE(backend.GetExtendedInfo(entry, info));
    EXPECT_EQ(backend.GetWideValue(entry).words[0], 0u);
    EXPECT_EQ(entry.GetError(), kFileErrorNone);
    // DeleteTree: a recursive Delete, then true whatever it answered.
    EXPECT_TRUE(entry.DeleteTree());
    EXPECT_TRUE(backend.deletedRecursively);
}

TEST(FileSystemBackend, EntriesBindAndUnbindThroughTheirHandler)
{
    MinimalBackend backend("min:/");
    {
        // With a given handler there is no lookup, but the path is normalised.
        FileSystemEntry entry("min:\\given\\path", &backend);
        EXPECT_EQ(entry.GetHandler(), &backend);
        EXPECT_STREQ(entry.GetPath(), "min:/given/path");
        EXPECT_EQ(backend.binds, 1);
        const FileSystemEntry copy(entry);
        EXPECT_EQ(backend.binds, 2);
        entry.Set("/elsewhere");
        EXPECT_EQ(backend.unbinds, 1);
        EXPECT_STRNE(entry.GetHandler()->GetName(), "");
    }
    EXPECT_EQ(backend.unbinds, 2);
    // Clear forgets the binding without telling the handler.
    FileSystemEntry raw("min:/raw", &backend);
    raw.Clear();
    EXPECT_EQ(raw.GetHandler(), nullptr);
    EXPECT_STREQ(raw.GetPath(), "");
    EXPECT_EQ(backend.unbinds, 2);
}

TEST(FileSystem, AcquiringTheMemoryHandlerMountsItWhileHeld)
{
    FileSystem fileSystem(kMemFile);
    MinimalBackend* memory = new (kMemFile, alignof(MinimalBackend), "", __LINE__) MinimalBackend("mem:/");
    fileSystem.SetMemoryBackend(memory);
    EXPECT_STREQ(fileSystem.FindHandler("mem:/x")->GetName(), "Local");
    EXPECT_EQ(fileSystem.AcquireMemoryFileSystem(), memory);
    EXPECT_EQ(fileSystem.FindHandler("mem:/x"), memory);
    EXPECT_EQ(fileSystem.AcquireMemoryFileSystem(), memory);
    fileSystem.ReleaseMemoryFileSystem();
    EXPECT_EQ(fileSystem.FindHandler("mem:/x"), memory);
    fileSystem.ReleaseMemoryFileSystem();
    EXPECT_STREQ(fileSystem.FindHandler("mem:/x")->GetName(), "Local");
    // The file system owns the memory handler and destroys it with itself.
}

TEST(FileSystem, TheGlobalInstanceLivesBetweenCreateAndDestroy)
{
    FileSystem* before = GetFileSystem();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(FileSystemExists());
    DestroyFileSystem();
    EXPECT_EQ(GetFileSystem(), nullptr);
    EXPECT_FALSE(FileSystemExists());
    // Without a file system nothing binds.
    FileSystemEntry unbound("/tmp");
    EXPECT_EQ(unbound.GetHandler(), nullptr);
    EXPECT_FALSE(unbound.Exists());
    CreateFileSystem();
    ASSERT_NE(GetFileSystem(), nullptr);
    EXPECT_STREQ(GetFileSystem()->GetDefaultHandler()->GetName(), "Local");
    EXPECT_EQ(static_cast<FileSystemBackend*>(GetFileSystem()->GetLocalBackend()),
              GetFileSystem()->GetDefaultHandler());
}
} // namespace
