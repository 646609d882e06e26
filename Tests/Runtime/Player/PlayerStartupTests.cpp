#include "Runtime/Player/PlayerStartup.h"

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Runtime/Serialization/PersistentStore/PersistentStoreTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

// Restores the process-wide folders that the start-up steps set.
class PlayerStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Current = FileSystem::GetCurrentDirectory();
        m_Application = FileSystem::GetApplicationPath();
    }
    void TearDown() override
    {
        FileSystem::SetCurrentDirectory(m_Current);
        FileSystem::SetApplicationPath(m_Application);
    }
    EngineString m_Current;
    EngineString m_Application;
};

TEST_F(PlayerStartupTest, TheExecutablePathSetsTheCurrentFolderAndTheApplicationPath)
{
    char working[PATH_MAX];
    ASSERT_NE(getcwd(working, sizeof(working)), nullptr);
    const struct
    {
        const char* executable;
        std::string current;
        std::string application;
        bool printsCurrent;
    } cases[] = {
        {"/games/demo/player", "/games/demo", "/games/demo/player", false},
        {"bin/player", working, std::string(working) + "/bin/player", true},
        {"./player", working, std::string(working) + "/player", true},
    };
    for (const auto& c : cases)
    {
        orvix::test::EngineMessageCapture capture;
        SetUpPlayerApplicationPath(c.executable);
        EXPECT_EQ(S(FileSystem::GetCurrentDirectory()), c.current) << c.executable;
        EXPECT_EQ(S(FileSystem::GetApplicationPath()), c.application) << c.executable;
        EXPECT_EQ(capture.CountConsoleLines("Found path: " + c.application + "\n"), 1) << c.executable;
        EXPECT_EQ(capture.CountConsoleLines("Set current directory to " + c.current + "\n"), c.printsCurrent ? 1 : 0)
            << c.executable;
        // The process's own working folder never moves.
        char after[PATH_MAX];
        ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
        EXPECT_STREQ(after, working);
    }
}

TEST_F(PlayerStartupTest, AnEmptyPathIsNoPathAndALinkIsFollowed)
{
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(SetUpPlayerApplicationPath(""));
        EXPECT_FALSE(SetUpPlayerApplicationPath(nullptr));
        EXPECT_EQ(capture.CountConsoleLines("No path found\n"), 2);
    }
    orvix::test::TemporaryFolder folder;
    const std::string target = folder.WriteFile("game/player", "not run");
    std::filesystem::create_symlink(target, folder.PathOf("link"));
    orvix::test::EngineMessageCapture capture;
    EXPECT_TRUE(SetUpPlayerApplicationPath(folder.PathOf("link").c_str()));
    EXPECT_EQ(S(FileSystem::GetApplicationPath()), target);
    EXPECT_EQ(S(FileSystem::GetCurrentDirectory()), folder.PathOf("game"));
}

// The kernel names the running file, whatever argument 0 says.
TEST_F(PlayerStartupTest, TheExecutableIsTheRunningFile)
{
    char running[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", running, sizeof(running) - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(S(GetPlayerExecutablePath("player")), std::string(running, size_t(length)));
}

TEST_F(PlayerStartupTest, TheManagersFileIsLookedForInTheDataFolder)
{
    orvix::test::TemporaryFolder data;
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(FindGlobalGameManagers(EngineString(data.Path().c_str())));
        EXPECT_EQ(capture.CountConsoleLines("No GlobalGameManagers file was found at " + data.Path() +
                                            "/globalgamemanagers, quitting player!\n"),
                  1);
        // No "data.orvix3d": nothing about packed data, the local disk stays the default.
        EXPECT_EQ(capture.ConsoleLines().size(), 1u);
        EXPECT_STREQ(GetFileSystem()->GetDefaultHandler()->GetName(), "Local");
    }
    data.WriteFile("globalgamemanagers", "");
    orvix::test::EngineMessageCapture capture;
    EXPECT_TRUE(FindGlobalGameManagers(EngineString(data.Path().c_str())));
    EXPECT_TRUE(capture.ConsoleLines().empty());
}

class BuiltinResourceRedirectTest : public orvix::test::PersistentStoreTest
{
protected:
    void SetUp() override
    {
        PersistentStoreTest::SetUp();
        CreateBuiltinResourceManager();
    }
    void TearDown() override
    {
        DestroyBuiltinResourceManager();
        PersistentStoreTest::TearDown();
    }
};

TEST_F(BuiltinResourceRedirectTest, TheEngineResourceFilesOpenFromTheDataFolderAndTheirResourcesAreFoundByName)
{
    std::filesystem::create_directories(folder.PathOf("Resources"));
    Write("Resources/orvix default resources", AssetFile({{10202, kFixtureAssetClassID, 42, 0, 0}}, {}));
    Write("Resources/orvix_builtin_extra", AssetFile({{1, kFixtureAssetClassID, 7, 0, 0}}, {}));
    RegisterBuiltinResourceRedirects(Text(folder.Path()));

    for (const char* name : {"library/orvix default resources", kBuiltinResourceFilePath, "Resources/orvix_builtin_extra"})
    {
        store->Lock();
        EXPECT_NE(store->GetSerializedFile(Text(name)), nullptr) << name;
        store->Unlock();
    }

    BuiltinResourceManager& resources = *GetBuiltinResourceManager();
    resources.SetResourceFilePath(kBuiltinResourceFilePath);
    const InstanceID cube = resources.RegisterResource(10202, "Cube.fbx", FixtureAsset::GetClassType());
    resources.SortEntries();
    EXPECT_EQ(resources.FindInstanceID(FixtureAsset::GetClassType(), EngineString("Cube.fbx")), cube);
    auto* loaded =
        static_cast<FixtureAsset*>(resources.GetResource(FixtureAsset::GetClassType(), EngineString("Cube.fbx")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Value, 42);
    EXPECT_EQ(loaded->GetInstanceID(), cube);
}

// The process's span is the file system's: run in a process of its own, as
// it ends with no file system. A second call of either does nothing.
TEST(PlayerStartupDeathTest, InitializeAndCleanupRunOnceAndBracketTheFileSystem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DestroyFileSystem();
            SetPlayerInitialized(false);
            const bool noneBefore = GetFileSystem() == nullptr;
            PlayerInitialize();
            const bool created = FileSystemExists() && GetMainThreadID() == pthread_self();
            FileSystem* first = GetFileSystem();
            PlayerInitialize();
            const bool once = GetFileSystem() == first;
            FileSystem::SetCurrentDirectory(EngineString("/games/demo_Data"));
            PlayerCleanup();
            const bool destroyed = GetFileSystem() == nullptr && FileSystem::GetCurrentDirectory().empty();
            PlayerCleanup();
            const bool cleanedOnce = !IsPlayerInitialized() && GetFileSystem() == nullptr;
            _exit(noneBefore && created && once && destroyed && cleanedOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
