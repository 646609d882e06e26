#include "Runtime/Files/FileSystemEntry.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
bool Present(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The local disk under one folder, through a handler of its own: it refuses
// writes, or answers renames with "access denied".
class FaultyHandler : public LocalFileSystemBackend
{
public:
    FaultyHandler(std::string root, bool refuseWrites, bool denyRenames)
        : LocalFileSystemBackend(kMemFile), m_Root(std::move(root)), m_RefuseWrites(refuseWrites),
          m_DenyRenames(denyRenames)
    {
    }
    bool OwnsPath(const char* path) override { return std::string(path).compare(0, m_Root.size(), m_Root) == 0; }
    const char* GetName() override { return "Faulty"; }
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* written) override
    {
        if (m_RefuseWrites)
        {
            *written = 0;
            return false;
        }
        return LocalFileSystemBackend::Write(entry, size, data, written);
    }
    bool Move(const FileSystemEntry& from, const FileSystemEntry& to) override
    {
        if (m_DenyRenames)
        {
            from.SetError(kFileErrorAccessDenied);
            return false;
        }
        return LocalFileSystemBackend::Move(from, to);
    }

private:
    std::string m_Root;
    bool m_RefuseWrites;
    bool m_DenyRenames;
};

// Folders on the work disk, on /dev/shm (another device), and one under each faulty handler.
class MoveFixture
{
public:
    MoveFixture()
        : shm("/dev/shm/orvix-move-" + std::to_string(getpid())), refusing(work.Path() + "/refusing"),
          denying(work.Path() + "/denying"), m_Refusing(refusing, true, false), m_Denying(denying, false, true)
    {
        mkdir(shm.c_str(), 0755);
        mkdir(refusing.c_str(), 0755);
        mkdir(denying.c_str(), 0755);
        GetFileSystem()->Mount(&m_Refusing);
        GetFileSystem()->Mount(&m_Denying);
    }
    ~MoveFixture()
    {
        GetFileSystem()->Unmount(&m_Denying);
        GetFileSystem()->Unmount(&m_Refusing);
        GetFileSystem()->Delete(E(shm), true);
    }
    std::string Work(const char* name) const { return work.Path() + "/" + name; }

    orvix::test::TemporaryFolder work;
    const std::string shm;
    const std::string refusing;
    const std::string denying;

private:
    FaultyHandler m_Refusing;
    FaultyHandler m_Denying;
};

struct MoveCase
{
    const char* name;
    // Lays out the source and destination and names them.
    void (*arrange)(MoveFixture& f, std::string& from, std::string& to);
    bool copyOnly;
    int32_t flags;
    bool expected;
    int32_t sourceError; // -1: not checked
    void (*check)(const MoveFixture& f, const std::string& from, const std::string& to);
};

const MoveCase kCases[] = {
    {"same-disk file move is one rename",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.Work("a.txt");
         to = f.Work("b.txt");
         WriteFile(from, "alpha");
     },
     false, 0, true, 0,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_FALSE(Present(from));
         EXPECT_EQ(ReadFile(to), "alpha");
     }},
    {"cross-device file copies and deletes",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.shm + "/big.bin";
         to = f.Work("big.bin");
         WriteFile(from, std::string(200000, 'z') + "end");
     },
     false, 0, true, kFileErrorNotSameDevice,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_FALSE(Present(from));
         EXPECT_EQ(ReadFile(to), std::string(200000, 'z') + "end");
     }},
    {"cross-device folder goes through its .tmp",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.shm + "/tree";
         to = f.Work("tree");
         mkdir(from.c_str(), 0755);
         mkdir((from + "/sub").c_str(), 0755);
         WriteFile(from + "/one", "1");
         WriteFile(from + "/sub/two", "2");
     },
     false, 0, true, -1,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_FALSE(Present(from));
         EXPECT_FALSE(Present(from + ".tmp"));
         EXPECT_EQ(ReadFile(to + "/one"), "1");
         EXPECT_EQ(ReadFile(to + "/sub/two"), "2");
     }},
    {"flag 2: a failed copy restores the .bak",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.Work("new.txt");
         to = f.refusing + "/kept.txt";
         WriteFile(from, "new");
         WriteFile(to, "old");
     },
     false, kFileMoveKeepBackup, false, -1,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_EQ(ReadFile(from), "new");
         EXPECT_EQ(ReadFile(to), "old");
         EXPECT_FALSE(Present(to + ".bak"));
     }},
    {"flag 2: success leaves no .bak",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.shm + "/new.txt";
         to = f.Work("kept.txt");
         WriteFile(from, "new");
         WriteFile(to, "old");
     },
     false, kFileMoveKeepBackup, true, -1,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_FALSE(Present(from));
         EXPECT_EQ(ReadFile(to), "new");
         EXPECT_FALSE(Present(to + ".bak"));
     }},
    {"error 9 copies nothing",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.denying + "/locked.txt";
         to = f.denying + "/target.txt";
         WriteFile(from, "locked");
     },
     false, kFileMoveKeepBackup, false, kFileErrorAccessDenied,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_EQ(ReadFile(from), "locked");
         EXPECT_FALSE(Present(to));
     }},
    {"flag 4 keeps an existing destination",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.Work("src.txt");
         to = f.Work("dst.txt");
         WriteFile(from, "source");
         WriteFile(to, "destination");
     },
     true, kFileCopySkipExisting, true, -1,
     [](const MoveFixture&, const std::string& from, const std::string& to) {
         EXPECT_EQ(ReadFile(from), "source");
         EXPECT_EQ(ReadFile(to), "destination");
     }},
    {"copying an empty file makes an empty destination",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.Work("empty");
         to = f.shm + "/empty-copy";
         WriteFile(from, "");
     },
     true, 0, true, -1,
     [](const MoveFixture&, const std::string&, const std::string& to) {
         EXPECT_TRUE(Present(to));
         EXPECT_EQ(ReadFile(to), "");
     }},
    {"flag 1 replaces the destination tree",
     [](MoveFixture& f, std::string& from, std::string& to) {
         from = f.Work("fresh");
         to = f.shm + "/stale";
         mkdir(from.c_str(), 0755);
         mkdir(to.c_str(), 0755);
         WriteFile(from + "/a", "a");
         WriteFile(to + "/old", "old");
     },
     true, kFileMoveReplaceDestination, true, -1,
     [](const MoveFixture&, const std::string&, const std::string& to) {
         EXPECT_EQ(ReadFile(to + "/a"), "a");
         EXPECT_FALSE(Present(to + "/old"));
     }},
};

TEST(FileSystemEntryMove, CopyAndMoveTable)
{
    for (const MoveCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MoveFixture fixture;
        orvix::test::EngineMessageCapture capture;
        std::string from;
        std::string to;
        c.arrange(fixture, from, to);
        FileSystemEntry source(E(from));
        FileSystemEntry destination(E(to));
        const bool result = c.copyOnly ? source.CopyTo(destination, c.flags) : source.Move(destination, c.flags);
        EXPECT_EQ(result, c.expected);
        if (c.sourceError >= 0)
        {
            EXPECT_EQ(source.GetError(), c.sourceError);
        }
        c.check(fixture, from, to);
        EXPECT_TRUE(capture.Messages().empty());
    }
}

TEST(FileSystemEntryMove, UnboundEntriesAnswerFalse)
{
    FileSystemEntry unbound;
    FileSystemEntry bound(E("/tmp"));
    EXPECT_FALSE(unbound.Move(bound, 0));
    EXPECT_FALSE(bound.Move(unbound, 0));
    EXPECT_FALSE(unbound.CopyTo(bound, 0));
    EXPECT_FALSE(bound.CopyTo(unbound, 0));
}
} // namespace
