#include "Platform/Linux/PlayerPrefsFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Sets the folder variables for one test and puts the old values back; the
// kept folders are forgotten on both ends.
class UserFolderEnvironment
{
public:
    UserFolderEnvironment()
    {
        for (Saved& saved : m_Saved)
        {
            const char* value = std::getenv(saved.name);
            saved.had = value != nullptr;
            saved.value = value != nullptr ? value : "";
            unsetenv(saved.name);
        }
        ForgetUserFolders();
    }
    ~UserFolderEnvironment()
    {
        SetPlayerSettingsInstance(nullptr);
        for (const Saved& saved : m_Saved)
        {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
        ForgetUserFolders();
    }
    UserFolderEnvironment(const UserFolderEnvironment&) = delete;
    UserFolderEnvironment& operator=(const UserFolderEnvironment&) = delete;

private:
    struct Saved
    {
        const char* name;
        bool had;
        std::string value;
    };
    Saved m_Saved[4] = {{"HOME", false, {}}, {"XDG_CONFIG_HOME", false, {}}, {"XDG_CACHE_HOME", false, {}},
                        {"XDG_DATA_HOME", false, {}}};
};

std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(UserFoldersTest, TheXdgVariablesWinOnlyWithAnAbsolutePath)
{
    const struct
    {
        const char* home;
        const char* config;
        const char* cache;
        const char* expectedConfig;
        const char* expectedCache;
    } cases[] = {
        {"/home/u", "/x/cfg", nullptr, "/x/cfg/orvix3d", "/home/u/.cache/orvix3d"},
        {"/home/u", nullptr, "", "/home/u/.config/orvix3d", "/home/u/.cache/orvix3d"},
        {"/home/u", "relative/cfg", "relative", "/home/u/.config/orvix3d", "/home/u/.cache/orvix3d"},
        {nullptr, "/x/cfg", "/x/cache", "/x/cfg/orvix3d", "/x/cache/orvix3d"},
    };
    for (const auto& c : cases)
    {
        UserFolderEnvironment environment;
        if (c.home != nullptr)
            setenv("HOME", c.home, 1);
        if (c.config != nullptr)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        if (c.cache != nullptr)
            setenv("XDG_CACHE_HOME", c.cache, 1);
        EXPECT_EQ(S(GetUserConfigFolderFromEnvironment()), c.expectedConfig);
        EXPECT_EQ(S(GetUserCacheFolder()), c.expectedCache);
        // Kept: a later change of the environment has no effect.
        setenv("XDG_CONFIG_HOME", "/changed", 1);
        EXPECT_EQ(S(GetUserConfigFolderFromEnvironment()), c.expectedConfig);
    }
}

TEST(UserFoldersTest, WithoutAHomeEveryCallReportsAndNothingIsKept)
{
    UserFolderEnvironment environment;
    {
        orvix::test::LogCapture log;
        EXPECT_TRUE(GetUserConfigFolderFromEnvironment().empty());
        EXPECT_TRUE(GetPlayerPrefsFolder().empty());
        EXPECT_TRUE(log.Contains("Can't get home directory!"));
    }
    setenv("HOME", "/home/later", 1);
    EXPECT_EQ(S(GetUserConfigFolderFromEnvironment()), "/home/later/.config/orvix3d");
    EXPECT_EQ(S(GetXdgUserFolder("XDG_DATA_HOME", ".local/share", false)), "/home/later/.local/share");
}

TEST(PlayerPrefsFolderTest, UnknownNamesUntilThePlayerSettingsThenTheirsAndKept)
{
    UserFolderEnvironment environment;
    orvix::test::TemporaryFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    const std::string base = home.Path() + "/.config/orvix3d";
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_EQ(S(GetPlayerPrefsFolder()), base + "/unknown/unknown");
        EXPECT_TRUE(std::filesystem::is_directory(base + "/unknown/unknown"));
        // The company level also makes the missing "orvix3d" folder.
        EXPECT_EQ(capture.CountConsoleLines("PlayerPrefs - Creating folder: " + base + "/unknown\n"), 1);
        EXPECT_EQ(capture.CountConsoleLines("PlayerPrefs - Creating folder: " + base + "/unknown/unknown\n"), 1);
        EXPECT_EQ(capture.ConsoleLines().size(), 2u);
    }
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_EQ(S(GetPlayerPrefsFolder()), base + "/unknown/unknown");
        EXPECT_TRUE(capture.ConsoleLines().empty()) << "nothing is made twice";
    }
    PlayerSettings settings;
    settings.companyName = EngineString("Co.");
    settings.productName = EngineString("Game: Two");
    SetPlayerSettingsInstance(&settings);
    EXPECT_EQ(S(GetPlayerPrefsFolder()), base + "/Co_/Game_ Two");
    settings.companyName = EngineString("Other");
    EXPECT_EQ(S(GetPlayerPrefsFolder()), base + "/Co_/Game_ Two") << "kept once the settings exist";
}

// The names come from the game's data: each stays one folder below the
// base, whatever separators or parent steps it holds.
TEST(PlayerPrefsFolderTest, NamesFromTheGameDataCannotLeaveTheBaseFolder)
{
    const struct
    {
        const char* company;
        const char* product;
        const char* folder;
    } cases[] = {
        {"..", "..", "/._/._"},
        {"../../outside", "Game", "/.._.._outside/Game"},
        {"Studio", "a/b\\c", "/Studio/a_b_c"},
        {"", "Game", "/Game"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        UserFolderEnvironment environment;
        orvix::test::TemporaryFolder home;
        setenv("HOME", home.Path().c_str(), 1);
        PlayerSettings settings;
        settings.companyName = EngineString(c.company);
        settings.productName = EngineString(c.product);
        SetPlayerSettingsInstance(&settings);
        EXPECT_EQ(S(GetPlayerPrefsFolder()), home.Path() + "/.config/orvix3d" + c.folder);
        EXPECT_FALSE(std::filesystem::exists(home.Path() + "/outside"));
        EXPECT_FALSE(std::filesystem::exists(home.Path() + "/.config/outside"));
    }
}
} // namespace
