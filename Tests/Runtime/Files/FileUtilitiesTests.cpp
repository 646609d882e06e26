#include "Runtime/Files/FileUtilities.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Core/DirectoryCreationHook.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::EngineMessageCapture;
using orvix::test::TemporaryFolder;

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size());
}
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

class FileUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_PreviousDirectory = GetFileSystem()->SetCurrentDirectory(E(m_Folder.Path())); }
    void TearDown() override { GetFileSystem()->SetCurrentDirectory(m_PreviousDirectory); }

    std::string Path(const std::string& name) const { return m_Folder.PathOf(name); }

    TemporaryFolder m_Folder;
    EngineString m_PreviousDirectory;
};

TEST_F(FileUtilitiesTest, QueriesTellFilesFromFolders)
{
    m_Folder.WriteFile("file.txt", "12345");
    mkdir(Path("dir").c_str(), 0755);
    EXPECT_TRUE(FileExists(E("file.txt")));
    EXPECT_FALSE(DirectoryExists(E("file.txt")));
    EXPECT_TRUE(DirectoryExists(E("dir")));
    EXPECT_FALSE(FileExists(E("dir")));
    EXPECT_TRUE(PathExists(E("dir")));
    EXPECT_FALSE(PathExists(E("")));
    EXPECT_FALSE(PathExists(E("missing")));
    EXPECT_EQ(GetFileLength(E("file.txt")), 5u);
    EXPECT_TRUE(ParentDirectoryExists(E("dir/new")));
    EXPECT_FALSE(ParentDirectoryExists(E("missing/new")));
    EXPECT_TRUE(IsDirectoryEmpty(E("dir")));
    EXPECT_TRUE(IsDirectoryEmpty(E("missing")));
    EXPECT_FALSE(HasFileFlag4(E("file.txt")));
    EXPECT_TRUE(SetFileFlags(E("file.txt"), 4, 4));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveMakesEveryLevel)
{
    EXPECT_TRUE(CreateDirectoryRecursive(E("one/two/three")));
    EXPECT_TRUE(DirectoryExists(E("one/two/three")));
    EXPECT_TRUE(CreateDirectoryRecursive(E("one/two/three")));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveUnderAFileFails)
{
    m_Folder.WriteFile("plain", "x");
    EngineMessageCapture log;
    EXPECT_FALSE(CreateDirectoryRecursive(E("plain/sub")));
    EXPECT_FALSE(CreateDirectoryRecursive(E("plain")));
}

TEST_F(FileUtilitiesTest, FailingCreateDirectoryPrintsItsLine)
{
    m_Folder.WriteFile("plain", "x");
    EngineMessageCapture log;
    EXPECT_FALSE(CreateDirectory(E("plain/sub")));
    const std::string expected =
        "CreateDirectory '" + Path("plain/sub") + "' failed:  (current dir: " + m_Folder.Path() + ")\n";
    EXPECT_EQ(log.CountConsoleLines(expected), 1);
}

TEST_F(FileUtilitiesTest, CreateDirectoryOnAnExistingFolderIsQuiet)
{
    mkdir(Path("dir").c_str(), 0755);
    EngineMessageCapture log;
    EXPECT_TRUE(CreateDirectory(E("dir")));
    EXPECT_TRUE(log.ConsoleLines().empty());
    m_Folder.WriteFile("plain", "x");
    EXPECT_FALSE(CreateDirectory(E("plain")));
}

TEST_F(FileUtilitiesTest, CreateDirectoryIfMissingAndEnsureFileExists)
{
    EXPECT_TRUE(CreateDirectoryIfMissing(Path("a/b").c_str(), true));
    EXPECT_FALSE(CreateDirectoryIfMissing(Path("x/y").c_str(), false));
    EXPECT_TRUE(EnsureFileExists(Path("a/file").c_str()));
    EXPECT_FALSE(EnsureFileExists(Path("a/b").c_str()));
    EXPECT_TRUE(CreateEmptyFile(E(Path("a/new"))));
    EXPECT_FALSE(CreateEmptyFile(E(Path("a/new"))));
    EXPECT_FALSE(CreateEmptyFile(E(Path("missing/new"))));
}

TEST_F(FileUtilitiesTest, DeletingFilesAndFolders)
{
    CreateDirectoryRecursive(E("tree/sub"));
    m_Folder.WriteFile("tree/sub/f", "x");
    EXPECT_FALSE(DeletePath(E("tree")));
    EXPECT_FALSE(DeletePathIfExists(Path("missing").c_str(), true));
    EXPECT_TRUE(DeletePathIfExists(Path("tree").c_str(), true));
    EXPECT_FALSE(PathExists(E("tree")));
}

TEST_F(FileUtilitiesTest, RecursiveDeleteDoesNotFollowLinkedFolders)
{
    CreateDirectoryRecursive(E("kept"));
    m_Folder.WriteFile("kept/precious", "x");
    CreateDirectoryRecursive(E("doomed"));
    ASSERT_EQ(symlink(Path("kept").c_str(), Path("doomed/link").c_str()), 0);
    EXPECT_TRUE(DeletePathRecursive(E("doomed")));
    EXPECT_TRUE(FileExists(E("kept/precious")));
}

TEST_F(FileUtilitiesTest, MoveFileOfAFolderIsRefused)
{
    CreateDirectoryRecursive(E("folder"));
    EngineMessageCapture log;
    EXPECT_FALSE(MoveFile(E("folder"), E("elsewhere")));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.CountStartingWith("Path folder is a directory"), 1);
    EXPECT_EQ(log.Messages()[0].mode & kLogModeError, kLogModeError);
}

TEST_F(FileUtilitiesTest, MoveFileReplacesTheDestination)
{
    m_Folder.WriteFile("from", "new");
    m_Folder.WriteFile("to", "old");
    EXPECT_TRUE(MoveFile(E("from"), E("to")));
    EXPECT_EQ(TemporaryFolder::ReadFile(Path("to")), "new");
    EXPECT_FALSE(PathExists(E("from")));
    EXPECT_FALSE(PathExists(E("to.bak")));
}

TEST_F(FileUtilitiesTest, FailedReplacingMoveRestoresTheBackup)
{
    m_Folder.WriteFile("to", "old");
    EXPECT_FALSE(MoveFile(E("missing-source"), E("to")));
    EXPECT_EQ(TemporaryFolder::ReadFile(Path("to")), "old");
    EXPECT_FALSE(PathExists(E("to.bak")));
}

TEST_F(FileUtilitiesTest, MoveFileOrDirectoryNeverReplacesAFolder)
{
    CreateDirectoryRecursive(E("a"));
    CreateDirectoryRecursive(E("b"));
    EXPECT_FALSE(MoveFileOrDirectory(E("a"), E("b")));
    EXPECT_FALSE(MoveFileOrDirectory(E("a"), E("missing/c")));
    EXPECT_TRUE(MoveFileOrDirectory(E("a"), E("c")));
    EXPECT_TRUE(DirectoryExists(E("c")));
    EXPECT_FALSE(MoveFile(E(""), E("c")));
}

TEST_F(FileUtilitiesTest, WholeFileTransfers)
{
    EXPECT_TRUE(WriteBytesToFile("hello", 5, E("data")));
    EngineString text(kMemTempAlloc);
    EXPECT_TRUE(ReadFileToString(text, E("data")));
    EXPECT_EQ(S(text), "hello");
    EXPECT_EQ(text.GetMemoryLabel(), kMemTempAlloc);
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(ReadFileToArray(bytes, E("data")));
    EXPECT_EQ(bytes.size(), 5u);
    char range[3] = {};
    EXPECT_TRUE(ReadFileRange(E(Path("data")), range, 1, 3));
    EXPECT_EQ(std::string(range, 3), "ell");

    m_Folder.WriteFile("empty", "");
    EngineString empty("was here");
    EXPECT_TRUE(ReadFileToString(empty, E("empty")));
    EXPECT_TRUE(empty.empty());

    EngineString untouched("kept");
    EXPECT_FALSE(ReadFileToString(untouched, E("missing")));
    EXPECT_EQ(S(untouched), "kept");
    EXPECT_FALSE(ReadFileToArray(bytes, E("missing")));
    EXPECT_FALSE(WriteBytesToFile("x", 1, E("missing/data")));
}

TEST_F(FileUtilitiesTest, ListingsInEachPathForm)
{
    CreateDirectoryRecursive(E("list/sub"));
    m_Folder.WriteFile("list/a", "");
    m_Folder.WriteFile("list/sub/b", "");
    PathSet relative;
    EXPECT_TRUE(ListDirectory(E("list"), relative, kListRelativeToCurrentDirectory, E("")));
    EXPECT_EQ(relative, (PathSet{E("list/a"), E("list/sub")}));
    PathSet toBase;
    ListDirectoryRecursive(E("list"), toBase, kListRelativeToBase, E(Path("list")));
    EXPECT_EQ(toBase, (PathSet{E("a"), E("sub"), E("sub/b")}));
    PathSet outside;
    ListDirectory(E("list"), outside, kListRelativeToBase, E("/elsewhere"));
    EXPECT_EQ(outside, (PathSet{E(Path("list/a")), E(Path("list/sub"))}));
    PathSet none;
    ListDirectoryWithOptions(E("list"), 0, none, 7, E(""));
    EXPECT_TRUE(none.empty());
}

TEST_F(FileUtilitiesTest, PathRelativeToCurrentDirectoryIgnoresCase)
{
    GetFileSystem()->SetCurrentDirectory(E("/Game"));
    EXPECT_EQ(S(GetPathRelativeToCurrentDirectory(E("/game/Data/level0"))), "Data/level0");
    EXPECT_EQ(S(GetPathRelativeToCurrentDirectory(E("/Game"))), "");
    EXPECT_EQ(S(GetPathRelativeToCurrentDirectory(E("/other/Game/x"))), "");
}

TEST_F(FileUtilitiesTest, SymbolicLinksAndReadOnlyPaths)
{
    m_Folder.WriteFile("target", "x");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    EXPECT_TRUE(IsSymbolicLink(E(Path("link"))));
    EXPECT_FALSE(IsSymbolicLink(E(Path("target"))));
    char real[4096];
    ASSERT_NE(realpath(Path("target").c_str(), real), nullptr);
    EXPECT_EQ(S(ResolveSymbolicLink(E(Path("link")))), real);
    EXPECT_EQ(S(ResolveSymbolicLink(E(Path("target")))), Path("target"));
    EXPECT_FALSE(IsPathReadOnly(E("")));
    CreateDirectoryRecursive(E("locked"));
    chmod(Path("locked").c_str(), 0555);
    EXPECT_TRUE(IsPathReadOnly(E(Path("locked"))));
    EXPECT_TRUE(IsPathReadOnly(E(Path("locked/file"))));
    chmod(Path("locked").c_str(), 0755);
    EXPECT_FALSE(IsPathReadOnly(E(Path("locked"))));
    EXPECT_TRUE(TouchFile(E(Path("target"))));
    EXPECT_GT(GetFileModificationTime(E(Path("target"))).ticks, DateTime::kUnixEpochTicks);
    EXPECT_EQ(GetFileModificationTime(E(Path("missing"))), DateTime());
}

TEST_F(FileUtilitiesTest, WellKnownFolders)
{
    SetApplicationPath(E("/games/demo/player"));
    EXPECT_EQ(S(GetApplicationPath()), "/games/demo/player");
    EXPECT_EQ(S(GetApplicationFolder()), "/games/demo");
    EXPECT_EQ(S(GetDataFolder()), "/games/demo/player_Data");
    EXPECT_EQ(S(GetManagedFolder()), "/games/demo/player_Data/Managed");
    SetPlayerDataFolderFunction([] { return EngineString("/installed/data"); });
    EXPECT_EQ(S(GetDataFolder()), "/installed/data");
    EXPECT_EQ(S(GetManagedFolder()), "/installed/data/Managed");
    SetPlayerDataFolderFunction(nullptr);
    SetCurrentDirectory(E("/x"));
    EXPECT_EQ(S(GetCurrentDirectory()), "/x");
    ResetCurrentDirectory();
    EXPECT_EQ(S(GetCurrentDirectory()), "");
}

class UserFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = getenv("HOME");
        m_HadHome = home != nullptr;
        if (m_HadHome)
            m_Home = home;
    }
    void TearDown() override
    {
        if (m_HadHome)
            setenv("HOME", m_Home.c_str(), 1);
        else
            unsetenv("HOME");
    }
    bool m_HadHome = false;
    std::string m_Home;
    TemporaryFolder m_Folder;
};

TEST_F(UserFolderTest, FoldersFollowTheEnvironmentAndAreNotCreated)
{
    const std::string home = m_Folder.Path();
    const struct
    {
        const char* xdg;  // value of the variable, or null for unset
        const char* home; // value of HOME, or null for unset
        bool append;
        std::string expected;
        bool logs;
    } cases[] = {
        {"/xdg/cache", home.c_str(), true, "/xdg/cache/orvix3d", false},
        {nullptr, home.c_str(), true, home + "/.cache/orvix3d", false},
        {nullptr, home.c_str(), false, home + "/.cache", false},
        {"/xdg/cache", nullptr, true, "/xdg/cache/orvix3d", false},
        {nullptr, nullptr, true, "", true},
        {"relative/cache", home.c_str(), true, home + "/.cache/orvix3d", false},
        {"", home.c_str(), true, home + "/.cache/orvix3d", false},
    };
    const char* previous = getenv("ORVIX_TEST_XDG");
    for (const auto& c : cases)
    {
        if (c.xdg != nullptr)
            setenv("ORVIX_TEST_XDG", c.xdg, 1);
        else
            unsetenv("ORVIX_TEST_XDG");
        if (c.home != nullptr)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EngineMessageCapture log;
        EXPECT_EQ(S(GetXdgUserFolder("ORVIX_TEST_XDG", ".cache", c.append)), c.expected);
        EXPECT_EQ(log.CountStartingWith("Can't get home directory!"), c.logs ? 1 : 0);
        struct stat status;
        if (!c.expected.empty())
        {
            EXPECT_NE(stat(c.expected.c_str(), &status), 0) << c.expected;
        }
    }
    if (previous == nullptr)
        unsetenv("ORVIX_TEST_XDG");
}

// Console lines (LogPrintf) that begin with the given text.
int ConsoleLinesStartingWith(const EngineMessageCapture& log, const std::string& prefix)
{
    int count = 0;
    for (const std::string& line : log.ConsoleLines())
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

TEST_F(UserFolderTest, TheConfigFolderIsUnderHomeAndCreatedOneLevelWhenMissing)
{
    setenv("HOME", m_Folder.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_Folder.PathOf("xdg").c_str(), 1);
    const std::string expected = m_Folder.PathOf(".config/orvix3d");
    struct stat status;
    {
        // The parent is missing: one level is all that is made, so nothing is.
        EngineMessageCapture log;
        EXPECT_EQ(S(GetUserConfigFolder()), expected);
        EXPECT_EQ(ConsoleLinesStartingWith(log, "Creating user config folder: " + expected), 1);
        EXPECT_NE(stat(expected.c_str(), &status), 0);
    }
    ASSERT_EQ(mkdir(m_Folder.PathOf(".config").c_str(), 0755), 0);
    {
        EngineMessageCapture log;
        EXPECT_EQ(S(GetUserConfigFolder()), expected);
        EXPECT_EQ(ConsoleLinesStartingWith(log, "Creating user config folder: "), 1);
        ASSERT_EQ(stat(expected.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    {
        // Once it exists nothing is printed; the data folder is the same folder.
        EngineMessageCapture log;
        EXPECT_EQ(S(GetUserConfigFolder()), expected);
        EXPECT_EQ(S(GetUserDataFolder()), expected);
        EXPECT_EQ(S(GetUserCachesFolder()), expected + "/Caches");
        EXPECT_EQ(ConsoleLinesStartingWith(log, "Creating user config folder: "), 0);
    }
    EXPECT_NE(stat(m_Folder.PathOf("xdg").c_str(), &status), 0);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(UserFolderTest, WithoutHomeTheFileUtilityFoldersAreEmpty)
{
    for (const char* home : {static_cast<const char*>(nullptr), ""})
    {
        if (home == nullptr)
            unsetenv("HOME");
        else
            setenv("HOME", home, 1);
        EngineMessageCapture log;
        EXPECT_EQ(S(GetUserConfigFolder()), "");
        EXPECT_EQ(S(GetUserDataFolder()), "");
        EXPECT_EQ(S(GetUserCachesFolder()), "");
        EXPECT_TRUE(log.ConsoleLines().empty());
    }
}

TEST_F(UserFolderTest, KeptFoldersFollowTheirVariables)
{
    const struct
    {
        EngineString (*folder)();
        const char* variable;
        const char* fallback;
    } cases[] = {
        {&GetUserCacheFolder, "XDG_CACHE_HOME", ".cache"},
        {&GetUserConfigFolderFromEnvironment, "XDG_CONFIG_HOME", ".config"},
        {&GetUserDataFolderFromEnvironment, "XDG_DATA_HOME", ".local/share"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.folder()), S(GetXdgUserFolder(c.variable, c.fallback, true))) << c.variable;
}

TEST_F(FileUtilitiesTest, TheDirectoryCreationHookReachesTheFileUtilities)
{
    EXPECT_TRUE(CreateDirectoryRecursiveThroughHook(E(Path("hooked/deep"))));
    EXPECT_TRUE(DirectoryExists(E("hooked/deep")));
}
} // namespace
