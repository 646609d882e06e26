#include "Runtime/Player/PlayerPrefsStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Runtime/Player/PreferencesFile.h"
#include "Tests/Runtime/Player/TemporaryHome.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::TemporaryFolder;

std::string PrefsPath(const orvix::test::TemporaryHome& home)
{
    return home.UserFolder() + "/prefs";
}

EngineString E(const std::string& text)
{
    return EngineString(text.data(), text.size(), kMemString);
}

TEST(PlayerPrefsStoreTest, SyncWritesTheDocumentedFile)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetFloat("a", 0.1f);
    PlayerPrefsStore::SetInt("ab", -3);
    PlayerPrefsStore::SetString("b", "hi");
    ASSERT_TRUE(PlayerPrefsStore::Sync());
    EXPECT_EQ(TemporaryFolder::ReadFile(PrefsPath(home)), "<orvix_prefs version_major=\"1\" version_minor=\"1\">\n"
                                                          "\t<pref name=\"a\" type=\"float\">0.1</pref>\n"
                                                          "\t<pref name=\"ab\" type=\"int\">-3</pref>\n"
                                                          "\t<pref name=\"b\" type=\"string\">aGk=</pref>\n"
                                                          "</orvix_prefs>");
}

TEST(PlayerPrefsStoreTest, GettersGiveTheDefaultForAMissingKeyOrAnotherType)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetInt("a", 5);
    EXPECT_EQ(PlayerPrefsStore::GetFloat("a", 1.5f), 1.5f);
    EXPECT_STREQ(PlayerPrefsStore::GetString("a", "x").c_str(), "x");
    EXPECT_TRUE(PlayerPrefsStore::HasKey("a"));
    PlayerPrefsStore::SetString("a", "hi");
    PlayerPrefsStore::SetInt("a", 7);
    EXPECT_EQ(PlayerPrefsStore::GetInt("a", 0), 7);
    EXPECT_STREQ(PlayerPrefsStore::GetString("a", "x").c_str(), "x");
    PlayerPrefsStore::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefsStore::HasKey("a"));
}

// Another process of the same game reads what this one saved.
TEST(PlayerPrefsStoreTest, AnotherProcessReadsTheSavedValues)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetInt("Screenmanager Resolution Width", 800);
    PlayerPrefsStore::SetString("name", "x<y\"z");
    PlayerPrefsStore::SetFloat("volume", 0.25f);
    ASSERT_TRUE(PlayerPrefsStore::Sync());
    const pid_t child = fork();
    if (child == 0)
    {
        PlayerPrefsStore::Reset();
        PlayerPrefsStore::Sync();
        const bool same = PlayerPrefsStore::GetInt("Screenmanager Resolution Width", 0) == 800 &&
                          PlayerPrefsStore::GetString("name", "") == EngineString("x<y\"z") &&
                          PlayerPrefsStore::GetFloat("volume", 0.0f) == 0.25f;
        _exit(same ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A value set before the first Sync (the start-up's fullscreen option) must
// not replace the stored file by itself.
TEST(PlayerPrefsStoreTest, TheFirstWriteKeepsTheStoredKeysUnderTheOnesInMemory)
{
    orvix::test::TemporaryHome home;
    for (int i = 0; i < 5; ++i)
        PlayerPrefsStore::SetInt(EngineString(("saved" + std::to_string(i)).c_str()), i);
    PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", 0);
    ASSERT_TRUE(PlayerPrefsStore::Sync());

    PlayerPrefsStore::Reset();
    PlayerPrefsStore::SetInt("Screenmanager Is Fullscreen mode", 1);
    ASSERT_TRUE(PlayerPrefsStore::Sync());
    PlayerPrefsStore::Reset();
    PlayerPrefsStore::Sync();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PlayerPrefsStore::GetInt(EngineString(("saved" + std::to_string(i)).c_str()), -1), i) << i;
    EXPECT_EQ(PlayerPrefsStore::GetInt("Screenmanager Is Fullscreen mode", -1), 1) << "memory wins";
}

TEST(PlayerPrefsStoreTest, ADeleteAllBeforeTheFirstSyncLeavesNothingOfTheFile)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetInt("old", 1);
    ASSERT_TRUE(PlayerPrefsStore::Sync());
    PlayerPrefsStore::Reset();
    PlayerPrefsStore::DeleteAll();
    PlayerPrefsStore::SetInt("new", 2);
    ASSERT_TRUE(PlayerPrefsStore::Sync());
    PlayerPrefsStore::Reset();
    PlayerPrefsStore::Sync();
    EXPECT_FALSE(PlayerPrefsStore::HasKey("old"));
    EXPECT_EQ(PlayerPrefsStore::GetInt("new", 0), 2);
}

TEST(PlayerPrefsStoreTest, AStoreThatWasNeverChangedReadsTheFileOnEachSync)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::Sync();
    EXPECT_FALSE(PlayerPrefsStore::HasKey("later"));
    std::filesystem::create_directories(home.UserFolder());
    PrefsTable other;
    other.SetInt("later", 4);
    ASSERT_TRUE(other.WriteFile(E(PrefsPath(home))));
    // A delete of a missing key changes nothing: still clean.
    PlayerPrefsStore::DeleteKey("missing");
    PlayerPrefsStore::Sync();
    EXPECT_EQ(PlayerPrefsStore::GetInt("later", 0), 4);
}

TEST(PlayerPrefsStoreTest, FloatsReadBackAsWritten)
{
    const float values[] = {1e6f, 1.5e-5f, -2.0f, 3.14159f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float value : values)
    {
        PrefsTable written;
        written.SetFloat("f", value);
        PrefsTable read;
        const std::string text = written.ToXmlText();
        ASSERT_TRUE(read.ReadText(text.data(), text.size()));
        EXPECT_EQ(read.GetFloat("f", 0.0f), value) << text;
    }
    PrefsTable written;
    written.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    const std::string text = written.ToXmlText();
    EXPECT_NE(text.find(">nan<"), std::string::npos);
    PrefsTable read;
    ASSERT_TRUE(read.ReadText(text.data(), text.size()));
    EXPECT_TRUE(std::isnan(read.GetFloat("f", 0.0f)));
}

TEST(PlayerPrefsStoreTest, TypesAreMatchedWithoutCaseAndOthersSkipped)
{
    const std::string text = "<other version_major=\"1\" version_minor=\"1\">"
                             "<pref name=\"i\" type=\"INT\">12</pref>"
                             "<pref name=\"b\" type=\"bool\">1</pref>"
                             "<pref name=\"s\" type=\"String\">aGk=</pref>"
                             "<pref type=\"int\">3</pref>"
                             "<note name=\"n\" type=\"int\">4</note>"
                             "</other>";
    PrefsTable table;
    ASSERT_TRUE(table.ReadText(text.data(), text.size()));
    EXPECT_EQ(table.GetInt("i", 0), 12);
    EXPECT_FALSE(table.HasKey("b"));
    EXPECT_EQ(table.GetString("s", ""), "hi");
    EXPECT_FALSE(table.HasKey("n"));
    EXPECT_FALSE(table.IsDirty()) << "loading never dirties";
}

TEST(PlayerPrefsStoreTest, MalformedFilesChangeNothing)
{
    const std::string texts[] = {"<orvix_prefs version_major=\"1\" version_minor=\"1\">\n\t<pref name=\"a\" type=\"int\">1",
                                 "<orvix_prefs><pref name=\"a\" type=\"int\">1</wrong></orvix_prefs>", std::string("\xFF\xFE<a", 4)};
    for (const std::string& text : texts)
    {
        PrefsTable table;
        table.SetInt("kept", 1);
        EXPECT_FALSE(table.ReadText(text.data(), text.size())) << text;
        EXPECT_EQ(table.GetInt("kept", 0), 1);
        EXPECT_FALSE(table.HasKey("a"));
    }
}

TEST(PlayerPrefsStoreTest, KeysOfAnyBytesAreWrittenSafelyAndReadWithoutOverrun)
{
    const std::string keys[] = {"a<b\"c", std::string("ctl\x01\x1F", 5), "bad\xC3\x28utf8", std::string("nul\0end", 7),
                                "&#x41;&amp"};
    PrefsTable written;
    for (const std::string& key : keys)
        written.SetInt(key, 1);
    const std::string text = written.ToXmlText();
    EXPECT_NE(text.find("a&lt;b&quot;c"), std::string::npos);
    EXPECT_NE(text.find("ctl&#x01;&#x1F;"), std::string::npos);
    PrefsTable read;
    read.ReadText(text.data(), text.size());
    EXPECT_EQ(read.GetInt("a<b\"c", 0), 1);
    for (const auto& [key, value] : read.Entries())
        EXPECT_LE(key.size(), 16u);
}

TEST(PlayerPrefsStoreTest, WithoutAHomeTheValuesStayInMemory)
{
    orvix::test::TemporaryHome home;
    unsetenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg != nullptr ? xdg : "";
    unsetenv("XDG_CONFIG_HOME");
    ForgetUserFolders();
    PlayerPrefsStore::SetInt("a", 1);
    {
        orvix::test::EngineMessageCapture capture;
        EXPECT_FALSE(PlayerPrefsStore::Sync());
        EXPECT_EQ(capture.CountConsoleLines("Unable to synchronize player prefs\n"), 1);
    }
    EXPECT_EQ(PlayerPrefsStore::GetInt("a", 0), 1);
    if (xdg != nullptr)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

TEST(PlayerPrefsStoreTest, AFileThatCannotBeWrittenKeepsTheValuesForTheNextSync)
{
    orvix::test::TemporaryHome home;
    PlayerPrefsStore::SetInt("a", 1);
    std::filesystem::create_directories(PrefsPath(home));
    EXPECT_FALSE(PlayerPrefsStore::Sync());
    std::filesystem::remove(PrefsPath(home));
    EXPECT_TRUE(PlayerPrefsStore::Sync());
    EXPECT_NE(TemporaryFolder::ReadFile(PrefsPath(home)).find("name=\"a\""), std::string::npos);
}
} // namespace
