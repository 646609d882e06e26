#include "Runtime/Core/LogFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/DirectoryCreationHook.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::LogCapture;
using orvix::test::TemporaryFolder;

bool OpenWithArguments(const std::vector<std::string>& arguments, std::string& printed)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    SetupCommandLine(static_cast<int32_t>(argv.size()), argv.data());
    LogCapture capture;
    const bool opened = OpenCleanedLog();
    printed = capture.Text();
    SetupCommandLine(0, nullptr);
    return opened;
}

TEST(LogFilesTest, CleanedLogFromTheCommandLine)
{
    TemporaryFolder folder;
    folder.WriteFile("sub/keep", "");
    const std::string path = folder.PathOf("sub/cleaned.log");
    const std::string backslashed = folder.Path() + "/sub\\cleaned.log";
    const std::string missing = folder.PathOf("missing/cleaned.log");
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        bool opened;
        std::string printed;
    } cases[] = {
        {"no option", {"player"}, false, "Unable to open log \n"},
        {"option without value", {"player", "-cleanedLogFile"}, false, "Unable to open log \n"},
        {"path in a missing folder",
         {"player", "-cleanedLogFile", missing},
         false,
         "Unable to open log " + missing + "\n"},
        {"backslash taken as a separator", {"player", "-cleanedLogFile", backslashed}, true, ""},
        {"plain path", {"player", "-CLEANEDLOGFILE", path}, true, ""},
    };
    for (const auto& c : cases)
    {
        std::string printed;
        EXPECT_EQ(OpenWithArguments(c.arguments, printed), c.opened) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
        if (c.opened)
        {
            {
                LogCapture capture;
                LogMessage(c.name, 0, "", 9, 0x1, 0, 0, 0);
            }
            CloseCleanedLog();
            ReleaseLogState();
            EXPECT_EQ(TemporaryFolder::ReadFile(path), std::string(c.name) + "\n\n") << c.name;
        }
    }
}

std::vector<std::string> g_CreatedFolders;

bool CreateFolders(const EngineString& path)
{
    g_CreatedFolders.push_back(path.c_str());
    std::error_code error;
    std::filesystem::create_directories(path.c_str(), error);
    return !error;
}

TEST(LogFilesTest, CleanedLogFolderIsCreatedThroughTheFileUtilities)
{
    TemporaryFolder folder;
    const std::string path = folder.PathOf("made/for/cleaned.log");
    SetCreateDirectoryRecursiveHook(&CreateFolders);
    g_CreatedFolders.clear();
    std::string printed;
    const bool opened =
        OpenWithArguments({"player", "-cleanedLogFile", folder.Path() + "\\made\\for\\cleaned.log"}, printed);
    SetCreateDirectoryRecursiveHook(nullptr);
    EXPECT_TRUE(opened) << printed;
    EXPECT_EQ(g_CreatedFolders, std::vector<std::string>{folder.PathOf("made/for")});
    CloseCleanedLog();
    ReleaseLogState();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(LogFilesTest, EngineStringForms)
{
    setenv("ORVIX_CLEANED_LOG_FILE", "/tmp/cleaned", 1);
    unsetenv("ORVIX_LOG_FILE");
    EXPECT_EQ(GetCleanedLogFileFromEnvironment(), "/tmp/cleaned");
    EXPECT_TRUE(GetLogFileFromEnvironment().empty());
    EXPECT_TRUE(GetEnvironmentString("ORVIX_SURELY_UNSET_VARIABLE").empty());
    unsetenv("ORVIX_CLEANED_LOG_FILE");

    SetLogPath(EngineString("/tmp/from-engine-string.log"));
    EXPECT_STREQ(GetLogPath(), "/tmp/from-engine-string.log");
    ClearLogPath();
}
} // namespace
