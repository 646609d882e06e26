#include "Runtime/Files/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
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
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}
std::string S(const char* text)
{
    return std::string(text);
}

TEST(FileSystem, ResolvePathOfTheLocalHandler)
{
    FileSystem& fileSystem = *GetFileSystem();
    const EngineString previous = fileSystem.SetCurrentDirectory(E("/work/dir"));
    EXPECT_EQ(S(fileSystem.ToAbsolutePath(E("/abs/x"))), "/abs/x");
    EXPECT_EQ(S(fileSystem.ToAbsolutePath(E("rel/x"))), "/work/dir/rel/x");
    const char* home = getenv("HOME");
    EXPECT_EQ(S(fileSystem.ToAbsolutePath(E("~/x"))), std::string(home != nullptr ? home : "") + "/x");
    EXPECT_TRUE(fileSystem.IsAbsolutePath(E("/a")));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(E("a")));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(E("")));
    EXPECT_EQ(S(fileSystem.GetLastErrorText()), "");
    fileSystem.SetCurrentDirectory(previous);
}

TEST(FileSystem, CurrentDirectoryIsCutAt1039Characters)
{
    FileSystem& fileSystem = *GetFileSystem();
    const EngineString previous = fileSystem.SetCurrentDirectory(E(std::string(1500, 'd')));
    EXPECT_EQ(fileSystem.GetCurrentDirectory().size(), kMaxEnginePathLength);
    fileSystem.SetCurrentDirectory(previous);
}

TEST(FileSystemEntry, WithoutAHandlerEverythingAnswersFalseOrZero)
{
    FileSystemEntry entry;
    EXPECT_EQ(entry.GetHandler(), nullptr);
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsDirectory());
    EXPECT_FALSE(entry.CreateDirectory());
    EXPECT_FALSE(entry.CreateEmptyFile());
    EXPECT_FALSE(entry.Delete(true));
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_EQ(entry.GetLastModificationTime(), DateTime());
    EXPECT_FALSE(entry.IsInUse());
    EXPECT_FALSE(entry.Touch());
    FileSystemEntry other;
    EXPECT_FALSE(entry.ResolveLink(other));
    EXPECT_FALSE(entry.Move(other, kFileMoveKeepBackup));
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
    FileEntryInfoList result;
    EXPECT_TRUE(GetFileSystem()->Enumerate(E(folder.Path()), result, false, 0));
    ASSERT_EQ(result.size(), 70u);
    // Blocks never move: an item keeps its address while later ones arrive.
    const FileEntryInfo* first = &result[0];
    const FileEntryInfo* last = &result[69];
    EXPECT_TRUE(GetFileSystem()->Enumerate(E(folder.Path()), result, false, 0));
    EXPECT_EQ(result.size(), 140u);
    EXPECT_EQ(&result[0], first);
    EXPECT_EQ(&result[69], last);
    EXPECT_EQ(&result[31] + 1, &result[0] + 32) << "32 items to a block";
    EXPECT_EQ(std::string(result[139].path).rfind(folder.Path(), 0), 0u);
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
}

TEST(FileSystemEntry, ALockedFileIsInUse)
{
    orvix::test::TemporaryFolder folder;
    folder.WriteFile("locked", "x");
    FileSystemEntry entry(E(folder.PathOf("locked")));
    OpenFileAccess holder;
    EXPECT_FALSE(entry.IsInUse());
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &holder));
    EXPECT_TRUE(entry.IsInUse());
    EXPECT_TRUE(FileSystemEntry(E(folder.Path())).IsInUse());
    EXPECT_TRUE(holder.GetEntry().Lock(kFileUnlock, nullptr));
    EXPECT_FALSE(entry.IsInUse());
}
} // namespace

namespace
{
bool WriteFile(const std::string& path, const char* text)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    std::fputs(text, file);
    return std::fclose(file) == 0;
}

// A local handler that claims the paths under its own prefix.
class PrefixHandler : public LocalFileSystemBackend
{
public:
    PrefixHandler(const char* prefix, const char* name)
        : LocalFileSystemBackend(kMemFile), m_Prefix(prefix), m_Name(name)
    {
    }
    bool OwnsPath(const char* path) override { return S(path).compare(0, m_Prefix.size(), m_Prefix) == 0; }
    bool ResolvesRelativePaths() override { return false; }
    const char* GetName() override { return m_Name; }

private:
    std::string m_Prefix;
    const char* m_Name;
};

std::string HandlerName(const std::string& path)
{
    return FileSystemEntry(E(path)).GetHandler()->GetName();
}

TEST(FileSystem, EveryPathBindsWhenNothingIsMounted)
{
    const std::string highBytes = "/tmp/\xC3\xA9\xFF\x80name";
    const std::string cases[] = {"", "/", "////", "relative", "a\\b", std::string(2000, 'x'), highBytes};
    for (const std::string& path : cases)
    {
        FileSystemEntry entry(E(path));
        ASSERT_NE(entry.GetHandler(), nullptr) << path.size();
        EXPECT_STREQ(entry.GetHandler()->GetName(), "Local");
        entry.Exists();
        entry.IsDirectory();
        entry.Size();
    }
    EXPECT_EQ(S(FileSystemEntry(E("a\\b")).GetPath()), "a/b");
    const FileSystemEntry longEntry(E(std::string(2000, 'x')));
    EXPECT_EQ(S(longEntry.GetPath()), std::string(1039, 'x'));
    EXPECT_TRUE(longEntry.WasPathCut());
    EXPECT_FALSE(FileSystemEntry(E(std::string(1039, 'x'))).WasPathCut());
}

TEST(FileSystem, TheNewestMountedOwnerWins)
{
    FileSystem& fileSystem = *GetFileSystem();
    PrefixHandler a("box:/", "A");
    PrefixHandler b("box:/", "B");
    EXPECT_FALSE(fileSystem.Mount(nullptr));
    ASSERT_TRUE(fileSystem.Mount(&a));
    EXPECT_EQ(HandlerName("box:/file"), "A");
    ASSERT_TRUE(fileSystem.Mount(&b));
    EXPECT_EQ(HandlerName("box:/file"), "B");
    EXPECT_EQ(HandlerName("/elsewhere"), "Local");
    EXPECT_FALSE(fileSystem.Mount(&a));
    EXPECT_TRUE(fileSystem.Unmount(&b));
    EXPECT_EQ(HandlerName("box:/file"), "A");
    EXPECT_FALSE(fileSystem.Unmount(&b));
    EXPECT_TRUE(fileSystem.Unmount(&a));
    EXPECT_EQ(HandlerName("box:/file"), "Local");
    EXPECT_STREQ(fileSystem.GetDefaultHandler()->GetName(), "Local");
}

TEST(FileSystem, RelativePathsJoinTheCurrentFolderWithoutChangingTheProcessFolder)
{
    FileSystem& fileSystem = *GetFileSystem();
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    const char* home = getenv("HOME");
    const struct
    {
        const char* current;
        const char* path;
        std::string expected;
    } cases[] = {
        {"/games/demo_Data", "data/x", "/games/demo_Data/data/x"},
        {"/games/demo_Data", "/x", "/x"},
        {"/games/demo_Data", "~/a", std::string(home != nullptr ? home : "") + "/a"},
        {"", "data/x", "data/x"},
    };
    const EngineString previous = fileSystem.GetCurrentDirectory();
    for (const auto& c : cases)
    {
        fileSystem.SetCurrentDirectory(E(c.current));
        EXPECT_EQ(S(fileSystem.ToAbsolutePath(E(c.path))), c.expected) << c.current << " " << c.path;
    }
    fileSystem.SetCurrentDirectory(previous);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(before, after);
}

TEST(LocalFileSystemBackend, ErrnoTable)
{
    const struct
    {
        int error;
        int32_t code;
    } cases[] = {{0, 0},   {EPERM, 9}, {ENOENT, 1}, {EACCES, 9}, {EXDEV, 10}, {3, 14},
                 {12, 14}, {17, 14},   {19, 14},    {28, 14},    {200, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorFromErrno(c.error), c.code) << c.error;
}

TEST(LocalFileSystemBackend, RenameAcrossDevicesLeavesError10)
{
    orvix::test::TemporaryFolder folder;
    const std::string source = "/dev/shm/orvix-files-" + std::to_string(getpid());
    ASSERT_TRUE(WriteFile(source, "data"));
    FileSystemEntry from(E(source));
    FileSystemEntry to(E(folder.Path() + "/moved"));
    ASSERT_FALSE(from.GetHandler()->Move(from, to));
    EXPECT_EQ(from.GetError(), kFileErrorNotSameDevice);
    unlink(source.c_str());
}

TEST(LocalFileSystemBackend, DiskSpaceOfAMissingPathLogs)
{
    orvix::test::EngineMessageCapture capture;
    uint64_t bytes = 7;
    EXPECT_FALSE(GetFileSystem()->GetAvailableDiskSpace(E("/no/such/folder/here"), bytes));
    EXPECT_EQ(capture.CountConsoleLines("statvfs failed with errno=2; path was /no/such/folder/here\n"), 1);
    EXPECT_TRUE(GetFileSystem()->GetAvailableDiskSpace(E("/"), bytes));
}

TEST(FileSystem, MissingPlayerDataArchiveIsQuiet)
{
    orvix::test::TemporaryFolder folder;
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(GetFileSystem()->MountPlayerDataArchive(E(folder.Path()), E(folder.Path() + "/data.orvix3d")));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_TRUE(capture.ConsoleLines().empty());
    EXPECT_STREQ(GetFileSystem()->GetDefaultHandler()->GetName(), "Local");
}

// A path cut at 1039 characters can end on a '/', naming an ancestor: every
// operation that changes the disk refuses it with error 14.
TEST(FileSystemEntry, CutPathsRefuseChanges)
{
    orvix::test::TemporaryFolder folder;
    // A real folder whose path is 1038 characters long, so that the cut
    // keeps it plus the '/' after it.
    std::string cutFolder = folder.Path();
    while (cutFolder.size() + 201 < 1037)
    {
        cutFolder += "/" + std::string(200, 'p');
        ASSERT_EQ(mkdir(cutFolder.c_str(), 0755), 0);
    }
    cutFolder += "/" + std::string(1037 - cutFolder.size(), 'q');
    ASSERT_EQ(cutFolder.size(), 1038u);
    ASSERT_EQ(mkdir(cutFolder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(cutFolder + "/precious", "data"));
    const std::string cutInput = cutFolder + "/child/more";

    const struct
    {
        const char* name;
        bool (*operation)(FileSystemEntry&);
    } cases[] = {
        {"Delete", [](FileSystemEntry& e) { return e.Delete(true); }},
        {"DeleteTree", [](FileSystemEntry& e) { return e.DeleteTree(); }},
        {"CopyTo",
         [](FileSystemEntry& e) {
             FileSystemEntry to(E("/tmp/orvix-nowhere"));
             return e.CopyTo(to, 0);
         }},
        {"SetLength",
         [](FileSystemEntry& e) {
             OpenFileAccess a;
             a.Open(e, kFileRead, 0);
             const bool changed = a.SetLength(0);
             e.SetError(a.GetEntry().GetError());
             return changed;
         }},
        {"CreateDirectory", [](FileSystemEntry& e) { return e.CreateDirectory(); }},
        {"CreateEmptyFile", [](FileSystemEntry& e) { return e.CreateEmptyFile(); }},
        {"Lock", [](FileSystemEntry& e) { return e.Lock(kFileLockExclusive, nullptr); }},
        {"Move",
         [](FileSystemEntry& e) {
             FileSystemEntry to(E("/tmp/orvix-nowhere"));
             return e.Move(to, 0);
         }},
        {"Open write",
         [](FileSystemEntry& e) {
             OpenFileAccess a;
             return a.Open(e, kFileWrite, 0);
         }},
        {"Open read-write",
         [](FileSystemEntry& e) {
             OpenFileAccess a;
             return a.Open(e, kFileReadWrite, 0);
         }},
        {"Open append",
         [](FileSystemEntry& e) {
             OpenFileAccess a;
             return a.Open(e, kFileAppend, 0);
         }},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry(E(cutInput));
        ASSERT_TRUE(entry.WasPathCut());
        EXPECT_FALSE(c.operation(entry)) << c.name;
        EXPECT_EQ(entry.GetError(), kFileErrorFailure) << c.name;
    }
    FileSystemEntry entry(E(cutInput));
    // Queries keep the cut.
    EXPECT_TRUE(entry.Exists());
    EXPECT_TRUE(entry.IsDirectory());
    // The folder the cut names is intact (asked directly: its path is too long for an entry).
    EXPECT_EQ(access((cutFolder + "/precious").c_str(), F_OK), 0);
}
} // namespace

namespace
{
std::vector<std::string> Listed(const std::string& folder, bool recursive, uint32_t filter)
{
    FileEntryInfoList list;
    GetFileSystem()->Enumerate(E(folder), list, recursive, filter);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < list.size(); ++i)
        names.push_back(std::string(list[i].path).substr(folder.size() + 1));
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& item : names)
        if (item == name)
            return true;
    return false;
}

TEST(LocalFileSystemBackend, EnumerationFilters)
{
    orvix::test::TemporaryFolder folder;
    const std::string root = folder.Path();
    for (const char* sub : {"/.git", "/CVS", "/x.tmp", "/plain"})
        ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
    for (const char* file : {"/notes~", "/cache.TMP", "/keep.txt", "/.hidden", "/plain/inner.txt"})
        ASSERT_TRUE(WriteFile(root + file, "x"));

    const struct
    {
        uint32_t filter;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {0, {".git", "CVS", "notes~", "cache.TMP", "x.tmp", ".hidden", "keep.txt"}, {}},
        {0x20, {"x.tmp", "cache.TMP", "keep.txt", "plain"}, {".git", "CVS", "notes~", ".hidden"}},
        {0x40, {"x.tmp", ".git", "notes~"}, {"cache.TMP"}},
        {0x02, {".git", "keep.txt"}, {".hidden"}},
        {0x04, {".hidden", "CVS"}, {".git"}},
        {0x08, {".hidden", "plain"}, {"keep.txt", "notes~"}},
        {0x10, {".git", "keep.txt"}, {"plain", "CVS", "x.tmp"}},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> names = Listed(root, false, c.filter);
        for (const std::string& name : c.present)
            EXPECT_TRUE(Has(names, name)) << "filter " << c.filter << " lost " << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(Has(names, name)) << "filter " << c.filter << " kept " << name;
    }
}

TEST(LocalFileSystemBackend, EnumerationIsDepthFirst)
{
    orvix::test::TemporaryFolder folder;
    const std::string root = folder.Path();
    for (const char* sub : {"/a", "/a/deeper", "/b", "/c"})
        ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0);
    for (const char* file : {"/a/one", "/a/deeper/two", "/b/three", "/top"})
        ASSERT_TRUE(WriteFile(root + file, "x"));
    const std::vector<std::string> names = Listed(root, true, 0);
    ASSERT_EQ(names.size(), 8u);
    // Every item comes after its folder, with only that folder's items between them.
    for (size_t i = 0; i < names.size(); ++i)
    {
        const size_t slash = names[i].rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string parent = names[i].substr(0, slash);
        size_t parentAt = names.size();
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == parent)
                parentAt = k;
        ASSERT_LT(parentAt, i) << names[i];
        for (size_t k = parentAt + 1; k < i; ++k)
            EXPECT_EQ(names[k].rfind(parent + "/", 0), 0u) << names[k] << " between " << parent << " and " << names[i];
    }
}

TEST(LocalFileSystemBackend, EnumerationLeavesOutOverlongPaths)
{
    orvix::test::TemporaryFolder folder;
    const std::string root = folder.Path();
    ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(root + "/a/inner", "x"));
    // A nested item whose full path is longer than an entry can hold.
    std::string deep = root + "/a";
    while (deep.size() < 1100)
    {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    const std::vector<std::string> names = Listed(root, true, 0);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "a");
    EXPECT_TRUE(Has(names, "a/inner"));
    for (const std::string& name : names)
        EXPECT_LE(root.size() + 1 + name.size(), 1039u);
    EXPECT_LT(names.size(), 2 + (1100 - root.size()) / 201 + 1);
}

TEST(LocalFileSystemBackend, RecursiveDeleteOfALinkToAFolderRemovesOnlyTheLink)
{
    orvix::test::TemporaryFolder folder;
    const std::string target = folder.Path() + "/target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(target + "/kept", "x"));
    const std::string link = folder.Path() + "/link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(GetFileSystem()->Delete(E(link), true));
    struct stat status;
    EXPECT_NE(lstat(link.c_str(), &status), 0);
    EXPECT_EQ(access((target + "/kept").c_str(), F_OK), 0);
}
} // namespace

namespace
{
TEST(LocalFileSystemBackend, BindingTakesTheLetterCaseOnDisk)
{
    orvix::test::TemporaryFolder folder;
    const std::string t = folder.Path();
    ASSERT_EQ(mkdir((t + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t + "/Data/Level1").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(t + "/Data/Level1/Scene.bin", "scene"));
    const struct
    {
        std::string given;
        std::string bound;
    } cases[] = {
        {t + "/data/level1/scene.BIN", t + "/Data/Level1/Scene.bin"},
        {t + "/Data/new/file.txt", t + "/Data/new/file.txt"},
        {t + "/DATA/NEW/File.txt", t + "/Data/NEW/File.txt"},
        {t + "/data/level1/", t + "/Data/Level1"},
        {"/", "/"},
        {"///", "/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(FileSystemEntry(E(c.given)).GetPath()), c.bound) << c.given;
}

TEST(LocalFileSystemBackend, WithTwoSpellingsTheFirstListedWins)
{
    orvix::test::TemporaryFolder folder;
    const std::string t = folder.Path();
    ASSERT_EQ(mkdir((t + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((t + "/data").c_str(), 0755), 0);
    std::string firstListed;
    DIR* listing = opendir(t.c_str());
    ASSERT_NE(listing, nullptr);
    while (dirent* item = readdir(listing))
    {
        const std::string name = item->d_name;
        if (name == "Data" || name == "data")
        {
            firstListed = name;
            break;
        }
    }
    closedir(listing);
    EXPECT_EQ(S(FileSystemEntry(E(t + "/DATA")).GetPath()), t + "/" + firstListed);
}
} // namespace

namespace
{
TEST(FileSystemEntry, ALockHeldElsewhereIsRefusedAtOnce)
{
    orvix::test::TemporaryFolder folder;
    const std::string path = folder.Path() + "/held";
    ASSERT_TRUE(WriteFile(path, "x"));
    FileSystemEntry entry(E(path));
    OpenFileAccess parentHolder;
    ASSERT_TRUE(entry.Lock(kFileLockExclusive, &parentHolder));
    // The holder owns the descriptor now; it does not count as opened.
    EXPECT_FALSE(parentHolder.IsOpen());
    EXPECT_NE(parentHolder.GetEntry().GetOpenData(), nullptr);
    EXPECT_EQ(entry.GetOpenData(), nullptr);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A new open file description in the child: flock conflicts with the parent's.
        FileSystemEntry childEntry(E(path));
        OpenFileAccess childHolder;
        const bool locked = childEntry.Lock(kFileLockExclusive, &childHolder);
        // Refused at once, and the entry's own descriptor is closed again.
        _exit(!locked && childEntry.GetOpenData() == nullptr && childHolder.GetEntry().GetOpenData() == nullptr ? 0
                                                                                                                : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Unlocking through the holder releases the lock and closes the descriptor.
    EXPECT_TRUE(parentHolder.GetEntry().Lock(kFileUnlock, nullptr));
    EXPECT_EQ(parentHolder.GetEntry().GetOpenData(), nullptr);
    EXPECT_FALSE(entry.IsInUse());
    // Nothing is left to unlock.
    EXPECT_FALSE(parentHolder.GetEntry().Lock(kFileUnlock, nullptr));
    EXPECT_FALSE(entry.Lock(kFileUnlock, nullptr));
}

TEST(OpenFileAccess, ReadAtTheEndAndCreatingModes)
{
    orvix::test::TemporaryFolder folder;
    const std::string path = folder.Path() + "/modes";
    char buffer[8] = {};
    uint64_t count = 99;
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(FileSystemEntry(E(path)), kFileReadWrite, 0)); // creates the missing file
        EXPECT_TRUE(access.Write(3, "abc", &count));
        EXPECT_TRUE(access.Close());
    }
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(FileSystemEntry(E(path)), kFileAppend, 0));
        EXPECT_TRUE(access.Write(2, "de", &count));
    }
    {
        OpenFileAccess access;
        ASSERT_TRUE(access.Open(FileSystemEntry(E(path)), kFileRead, 0));
        EXPECT_TRUE(access.Read(sizeof(buffer), buffer, &count));
        EXPECT_EQ(std::string(buffer, count), "abcde");
        count = 99;
        EXPECT_FALSE(access.Read(sizeof(buffer), buffer, &count));
        EXPECT_EQ(count, 0u);
    }
    OpenFileAccess failed;
    EXPECT_FALSE(failed.Open(FileSystemEntry(E(folder.Path() + "/missing/none")), kFileRead, 0));
    EXPECT_TRUE(failed.Close());
}
} // namespace

namespace
{
TEST(FileSystemEntry, ACopyStartsWithoutAnError)
{
    orvix::test::TemporaryFolder folder;
    FileSystemEntry failed(E(folder.Path() + "/missing"));
    FileSystemEntry target(E(folder.Path() + "/target"));
    ASSERT_FALSE(failed.GetHandler()->Move(failed, target));
    ASSERT_EQ(failed.GetError(), kFileErrorNotFound);
    const FileSystemEntry copy(failed);
    EXPECT_EQ(copy.GetError(), kFileErrorNone);
    EXPECT_EQ(S(copy.GetPath()), S(failed.GetPath()));
    EXPECT_EQ(copy.GetHandler(), failed.GetHandler());
    FileSystemEntry assigned;
    assigned = failed;
    EXPECT_EQ(assigned.GetError(), kFileErrorNone);
    // Assigning an entry to itself changes nothing.
    FileSystemEntry& same = failed;
    failed = same;
    EXPECT_EQ(failed.GetError(), kFileErrorNotFound);
}
} // namespace
