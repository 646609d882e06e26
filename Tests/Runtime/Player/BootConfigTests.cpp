#include "Runtime/Player/BootConfig.h"

#include <gtest/gtest.h>

#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/EngineString.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class PlayerBootConfigTest : public ::testing::Test
{
protected:
    void TearDown() override { GetBootConfig().Clear(); }
};

TEST_F(PlayerBootConfigTest, TheDataFolderFileIsMergedWithTheCommandLine)
{
    const orvix::test::TemporaryFolder folder;
    folder.WriteFile("boot.config", "scripting-runtime-version=latest\nscreen-width=640\n");
    const char* arguments[] = {"player", "-screen-width", "800"};
    orvix::test::EngineMessageCapture capture;
    EXPECT_TRUE(LoadPlayerBootConfig(EngineString(folder.Path().c_str()), 3, arguments));
    EXPECT_STREQ(GetBootConfigValue("scripting-runtime-version"), "latest");
    EXPECT_STREQ(GetBootConfigValue("screen-width"), "800");
    EXPECT_EQ(GetBootConfigValue("screen-width", 1), nullptr);
    EXPECT_EQ(capture.CountStartingWith("no boot config"), 0);
}

TEST_F(PlayerBootConfigTest, WithoutTheFileTheCommandLineAloneIsReadAfterAWarning)
{
    const orvix::test::TemporaryFolder folder;
    GetBootConfig().Append("stale", 5, "1", 1);
    const char* arguments[] = {"player", "-single-instance"};
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(LoadPlayerBootConfig(EngineString(folder.Path().c_str()), 2, arguments));
    ASSERT_EQ(capture.CountStartingWith("no boot config - using default values"), 1);
    EXPECT_NE(capture.Messages()[0].mode & kLogModeScriptWarning, 0u) << "a warning";
    EXPECT_TRUE(HasBootConfigKey("single-instance"));
    EXPECT_FALSE(HasBootConfigKey("stale")) << "a new start replaces the options";
}
} // namespace
