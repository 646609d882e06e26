#include "Runtime/Player/PlayerPrefsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace
{
TEST(PlayerPrefsStoreTest, IntegersAreKeptAndWrittenToThePerUserFile)
{
    orvix::test::TemporaryHome home;
    EXPECT_FALSE(PlayerPrefsStore::HasKey("a"));
    EXPECT_EQ(PlayerPrefsStore::GetInt("a", 7), 7);
    EXPECT_TRUE(PlayerPrefsStore::SetInt("a", -3));
    EXPECT_TRUE(PlayerPrefsStore::SetString("s", "text"));
    EXPECT_EQ(PlayerPrefsStore::GetInt("a", 7), -3);
    EXPECT_EQ(PlayerPrefsStore::GetInt("s", 7), 7) << "a text is no integer";
    ASSERT_TRUE(PlayerPrefsStore::Sync());

    // A new start reads the file.
    PlayerPrefsStore::Reset();
    EXPECT_TRUE(PlayerPrefsStore::HasKey("a"));
    EXPECT_EQ(PlayerPrefsStore::GetInt("a", 7), -3);
    EXPECT_TRUE(std::filesystem::exists(home.UserFolder() + "/prefs"));
}

TEST(PlayerPrefsStoreTest, AFileThatCannotBeWrittenIsReported)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetInt("a", 1);
    std::filesystem::create_directories(home.UserFolder() + "/prefs");
    orvix::test::EngineMessageCapture capture;
    EXPECT_FALSE(PlayerPrefsStore::Sync());
    EXPECT_EQ(capture.CountConsoleLines("Unable to synchronize player prefs\n"), 1);
}
} // namespace
