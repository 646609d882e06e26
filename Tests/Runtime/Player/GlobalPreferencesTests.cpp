#include "Runtime/Player/GlobalPreferences.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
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

// The user config folder is HOME's ".config/orvix3d": every test of this
// process points HOME at one temporary folder made here.
const orvix::test::TemporaryFolder& ConfigRoot()
{
    static const orvix::test::TemporaryFolder root;
    return root;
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
        setenv("HOME", ConfigRoot().Path().c_str(), 1);
        mkdir(ConfigRoot().PathOf(".config").c_str(), 0755);
        unlink(PrefsPath().c_str());
    }
    void TearDown() override
    {
        unlink(PrefsPath().c_str());
        if (m_HadHome)
            setenv("HOME", m_Home.c_str(), 1);
        else
            unsetenv("HOME");
    }
    static std::string PrefsPath() { return ConfigRoot().PathOf(".config/orvix3d/global.prefs"); }

    bool m_HadHome = false;
    std::string m_Home;
    orvix::test::EngineMessageCapture m_Log;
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
    const std::string file = orvix::test::TemporaryFolder::ReadFile(PrefsPath());
    EXPECT_NE(file.find("<pref name=\"flag\" type=\"string\">eWVz</pref>"), std::string::npos);
}

// Without HOME the folder is empty; the child process changes its own
// environment and working folder only.
TEST(GlobalPreferencesDeathTest, WithoutHomeNothingIsReadOrWritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("HOME");
            unsetenv("XDG_CONFIG_HOME");
            orvix::test::TemporaryFolder workingFolder;
            if (chdir(workingFolder.Path().c_str()) != 0)
                _exit(2);
            FileSystem::SetCurrentDirectory(E(""));
            SetGlobalPreference(E("key"), E("value"));
            const bool nothingRead = GetGlobalPreference(E("key")).empty();
            const bool nothingWritten = access("global.prefs", F_OK) != 0;
            _exit(nothingRead && nothingWritten ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
