#include "Runtime/Player/PlayerLogOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Points HOME at a folder of the test's own and puts the old value back.
class UserFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        m_HadHome = home != nullptr;
        m_Home = home != nullptr ? home : "";
        setenv("HOME", m_Folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        SetPlayerSettingsInstance(nullptr);
        if (m_HadHome)
            setenv("HOME", m_Home.c_str(), 1);
        else
            unsetenv("HOME");
    }
    orvix::test::TemporaryFolder m_Folder;
    bool m_HadHome = false;
    std::string m_Home;
};

TEST_F(UserFolderTest, TheFolderIsNamedAfterTheGameAndMadeOnFirstUse)
{
    const std::string unknown = m_Folder.Path() + "/.config/orvix3d/unknown/unknown";
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_EQ(std::string(GetUserPreferencesFolder().c_str()), unknown);
        EXPECT_TRUE(std::filesystem::is_directory(unknown));
        EXPECT_EQ(capture.CountConsoleLines("PlayerPrefs - Creating folder: " + unknown + "\n"), 1);
        EXPECT_EQ(capture.ConsoleLines().size(), 4u) << ".config, orvix3d and the two names";
    }
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_EQ(std::string(GetUserPreferencesFolder().c_str()), unknown);
        EXPECT_TRUE(capture.ConsoleLines().empty()) << "nothing is made twice";
    }

    PlayerSettings settings;
    settings.companyName = EngineString("Studio");
    settings.productName = EngineString("Game");
    SetPlayerSettingsInstance(&settings);
    EXPECT_EQ(std::string(GetUserPreferencesFolder().c_str()), m_Folder.Path() + "/.config/orvix3d/Studio/Game");
}

// The names come from the game's data: each stays one folder below the
// base, whatever separators or parent steps it holds.
TEST_F(UserFolderTest, NamesFromTheGameDataCannotLeaveTheBaseFolder)
{
    const std::string base = m_Folder.Path() + "/.config/orvix3d/";
    const struct
    {
        const char* company;
        const char* product;
        const char* folder;
    } cases[] = {
        {"..", "..", "._/._"},
        {"../../outside", "Game", ".._.._outside/Game"},
        {"Studio", "a/b\\c", "Studio/a_b_c"},
        {"   ", "Game", "unknown/Game"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        PlayerSettings settings;
        settings.companyName = EngineString(c.company);
        settings.productName = EngineString(c.product);
        SetPlayerSettingsInstance(&settings);
        EXPECT_EQ(std::string(GetUserPreferencesFolder().c_str()), base + c.folder);
        SetPlayerSettingsInstance(nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() + "/outside"));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Path() + "/.config/outside"));
}

TEST_F(UserFolderTest, WithoutAHomeOrAWritableOneThereIsNoFolder)
{
    unsetenv("HOME");
    EXPECT_TRUE(GetUserPreferencesFolder().empty());
    const std::string file = m_Folder.WriteFile("not-a-folder", "x");
    setenv("HOME", file.c_str(), 1);
    orvix::test::EngineMessageCapture capture;
    EXPECT_TRUE(GetUserPreferencesFolder().empty());
}
} // namespace
