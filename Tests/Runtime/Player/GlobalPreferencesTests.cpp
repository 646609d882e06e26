#include "Runtime/Player/GlobalPreferences.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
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

class GlobalPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = getenv("HOME");
        m_HadHome = home != nullptr;
        if (m_HadHome)
            m_Home = home;
        mkdir(m_Folder.PathOf(".config").c_str(), 0755);
        setenv("HOME", m_Folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadHome)
            setenv("HOME", m_Home.c_str(), 1);
        else
            unsetenv("HOME");
    }

    orvix::test::TemporaryFolder m_Folder;
    orvix::test::EngineMessageCapture m_Log;
    bool m_HadHome = false;
    std::string m_Home;
};

TEST_F(GlobalPreferencesTest, RoundTripThroughGlobalPrefsInHome)
{
    SetGlobalPreference(E("text"), E("value"));
    SetGlobalPreferenceBool(E("flag"), true);
    SetGlobalPreferenceBool(E("other"), false);
    EXPECT_EQ(S(GetGlobalPreference(E("text"))), "value");
    EXPECT_TRUE(GetGlobalPreferenceBool(E("flag"), false));
    EXPECT_FALSE(GetGlobalPreferenceBool(E("other"), true));
    EXPECT_TRUE(GetGlobalPreferenceBool(E("missing"), true));
    EXPECT_FALSE(GetGlobalPreferenceBool(E("text"), false));
    const std::string file = orvix::test::TemporaryFolder::ReadFile(m_Folder.PathOf(".config/orvix3d/global.prefs"));
    EXPECT_NE(file.find("<pref name=\"flag\" type=\"string\">eWVz</pref>"), std::string::npos);
}

TEST_F(GlobalPreferencesTest, WithoutHomeNothingIsReadOrWritten)
{
    unsetenv("HOME");
    orvix::test::TemporaryFolder workingFolder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(workingFolder.Path().c_str()), 0);
    const EngineString engineDirectory = GetFileSystem().SetCurrentDirectory(E(""));
    SetGlobalPreference(E("key"), E("value"));
    EXPECT_EQ(S(GetGlobalPreference(E("key"))), "");
    EXPECT_NE(access("global.prefs", F_OK), 0);
    GetFileSystem().SetCurrentDirectory(engineDirectory);
    ASSERT_EQ(chdir(previous), 0);
}
} // namespace
