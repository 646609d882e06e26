// The player as a process: the real OrvixPlayer runs on a data folder that
// the demo game writer made, with a home folder of its own, and the test
// reads its exit code, its console output and its log file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct RunResult
{
    int exitCode = -1;
    std::string console;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Output goes to a file: a pipe could fill while the child still writes.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& outputFile,
              const std::vector<std::string>& environment)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    RunResult result;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.console = ReadText(outputFile);
    return result;
}

int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// One game per test: <folder>/OrvixPlayer beside <folder>/OrvixPlayer_Data,
// and a home folder for the per-user files.
class PlayerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Folder = fs::path(ORVIX_PROCESS_TEST_FOLDER) / (std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder / "home");
        // A link keeps the test fast; the copy is for folders on other devices.
        std::error_code error;
        fs::create_hard_link(ORVIX_PLAYER_PATH, Player(), error);
        if (error)
            fs::copy_file(ORVIX_PLAYER_PATH, Player());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    fs::path Player() const { return m_Folder / "OrvixPlayer"; }
    fs::path DataFolder() const { return m_Folder / "OrvixPlayer_Data"; }
    fs::path PlayerLog() const { return m_Folder / "home/.config/orvix3d/unknown/unknown/Player.log"; }

    void WriteGame(const std::string& mode)
    {
        const RunResult writer =
            RunProgram(ORVIX_DEMO_WRITER_PATH, {DataFolder().string(), mode}, m_Folder / "writer.txt", Environment());
        ASSERT_EQ(writer.exitCode, 0) << writer.console;
        LayOutScriptingRuntime();
    }

    // The runtime's folders of a data folder laid out at build time.
    void LayOutScriptingRuntime()
    {
        fs::create_directories(DataFolder());
        for (const char* folder : {"Mono", "MonoBleedingEdge", "Managed"})
            if (!fs::exists(fs::symlink_status(DataFolder() / folder)))
                fs::create_directory_symlink(fs::path(ORVIX_RUNTIME_DATA_FOLDER) / folder, DataFolder() / folder);
    }

    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment;
        std::string sanitizer = "detect_leaks=1";
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0)
                continue;
            if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            {
                sanitizer = text.substr(13) + ":detect_leaks=1";
                continue;
            }
            environment.push_back(text);
        }
        environment.push_back("HOME=" + (m_Folder / "home").string());
        environment.push_back("ASAN_OPTIONS=" + sanitizer);
        // The scripting runtime keeps its own allocations until the process ends.
        environment.push_back("LSAN_OPTIONS=suppressions=" + std::string(ORVIX_LEAK_SUPPRESSIONS));
        return environment;
    }

    RunResult RunPlayer(const std::vector<std::string>& arguments)
    {
        RunResult result = RunProgram(Player().string(), arguments, m_Folder / "console.txt", Environment());
        EXPECT_EQ(Count(result.console, "Sanitizer"), 0) << result.console;
        return result;
    }

    fs::path m_Folder;
};

TEST_F(PlayerProcessTest, TheDemoGameStartsLoadsItsManagersAndShutsDownInOrder)
{
    WriteGame("good");
    const RunResult run = RunPlayer({});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(Count(run.console, "Found path: " + Player().string() + "\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Data folder: " + DataFolder().string() + "\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Logging to " + PlayerLog().string() + "\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Failed"), 0) << run.console;

    // After "Logging to" everything goes to the per-user log.
    const std::string log = ReadText(PlayerLog());
    EXPECT_EQ(Count(log, "The global game managers are loaded"), 1) << log;
    const size_t loaded = log.find("The global game managers are loaded");
    const size_t report = log.find("Memory report (allocators by label):\n");
    ASSERT_NE(report, std::string::npos) << log;
    EXPECT_LT(loaded, report) << "the report comes with the way down";
    EXPECT_EQ(Count(run.console, "Memory report"), 0) << "the console stops at the log's opening";
}

TEST_F(PlayerProcessTest, WithoutGraphicsThePlayerStartsTheNullDevice)
{
    WriteGame("good");
    const RunResult run = RunPlayer({"-nographics", "-force-glcore41"});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    const std::string log = ReadText(PlayerLog());
    EXPECT_EQ(Count(run.console + log, "Failed"), 0) << run.console << log;
    // "nographics" wins over every renderer option.
    EXPECT_EQ(Count(log, "Forcing GfxDevice: Null\n"), 1) << log;
    const size_t summary = log.find("NullGfxDevice:\n    Version:  NULL 1.0 [1.0]\n    Renderer: Null Device\n"
                                    "    Vendor:   Brenvale\n");
    ASSERT_NE(summary, std::string::npos) << log;
    EXPECT_LT(log.find("Initialize engine version: "), summary) << log;
    EXPECT_LT(summary, log.find("The engine is started without graphics")) << log;
}

TEST_F(PlayerProcessTest, TheMemoryReportNamesTheAllocatorSetUpOfTheCommandLine)
{
    WriteGame("good");
    const struct
    {
        std::vector<std::string> arguments;
        const char* mode;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {{}, "allocators by label", {"ALLOC_DEFAULT:", "ALLOC_CACHEOBJECTS:", "ALLOC_TYPETREE:"},
         {"ALLOC_DEBUG:", "ALLOC_GAMEOBJECT:"}},
        {{"-systemallocator"}, "allocators by label", {"ALLOC_DEFAULT:", "ALLOC_GAMEOBJECT:"},
         {"ALLOC_CACHEOBJECTS:", "ALLOC_DEBUG:"}},
        {{"-debugallocator"}, "one allocator for every label", {"ALLOC_DEBUG:", "ALLOC_TEMP_THREAD:"},
         {"ALLOC_DEFAULT:", "ALLOC_GAMEOBJECT:"}},
    };
    for (const auto& c : cases)
    {
        const std::string name = c.arguments.empty() ? "default" : c.arguments[0];
        SCOPED_TRACE(name);
        fs::remove(PlayerLog());
        const RunResult run = RunPlayer(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const std::string log = ReadText(PlayerLog());
        EXPECT_EQ(Count(log, std::string("Memory report (") + c.mode + "):\n"), 1) << log;
        for (const std::string& line : c.present)
            EXPECT_EQ(Count(log, "  " + line), 1) << line << "\n" << log;
        for (const std::string& line : c.absent)
            EXPECT_EQ(Count(log, "  " + line), 0) << line << "\n" << log;
    }
}

TEST_F(PlayerProcessTest, LogOptionsChooseWhereTheLogGoes)
{
    WriteGame("good");
    const fs::path named = m_Folder / "named.log";
    const fs::path cleaned = m_Folder / "logs/cleaned.log";
    const RunResult run = RunPlayer({"-logfile", named.string(), "-cleanedLogFile", cleaned.string()});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(Count(run.console, "Logging to"), 0) << run.console;
    EXPECT_FALSE(fs::exists(PlayerLog()));
    const std::string log = ReadText(named);
    EXPECT_EQ(Count(log, "Found path: " + Player().string() + "\n"), 1) << log;
    EXPECT_EQ(Count(log, "Memory report"), 1) << log;
    EXPECT_TRUE(fs::exists(cleaned)) << "the cleaned log's folder is made";

    fs::remove(named);
    const RunResult quiet = RunPlayer({"-nolog"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.console;
    EXPECT_EQ(Count(quiet.console, "Logging to"), 0) << quiet.console;
    EXPECT_EQ(Count(quiet.console, "Memory report"), 1) << "without a log file the console keeps everything";
    EXPECT_FALSE(fs::exists(PlayerLog()));
}

TEST_F(PlayerProcessTest, ACleanedLogThatCannotBeOpenedEndsTheRunWith127)
{
    WriteGame("good");
    const fs::path blocked = m_Folder / "blocked";
    std::ofstream(blocked) << "a file where a folder should be";
    const std::string path = (blocked / "cleaned.log").string();
    const RunResult run = RunPlayer({"-cleanedLogFile", path});
    EXPECT_EQ(run.exitCode, 127) << run.console;
    EXPECT_EQ(Count(run.console, "Unable to open log " + path + "\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Found path"), 0) << "the run ends before the start-up goes on";
}

TEST_F(PlayerProcessTest, ADamagedOrIncompleteManagersFileEndsTheRunWithTheStoresAndTheLoadersMessages)
{
    static const char kUnreadable[] = "Unknown error occurred while loading 'globalgamemanagers'.";
    const struct
    {
        const char* mode;
        bool unreadable;
    } cases[] = {
        {"truncated", true},
        {"wrong-header", true},
        {"huge-count", true},
        // A readable file without the manager: only the loader speaks.
        {"no-managers", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        WriteGame(c.mode);
        const RunResult run = RunPlayer({});
        EXPECT_EQ(run.exitCode, 1) << run.console;
        EXPECT_EQ(Count(run.console, kUnreadable), c.unreadable ? 1 : 0) << run.console;
        EXPECT_EQ(Count(run.console, "PlayerInitEngineNoGraphics settings: Failed to load "
                                     "RuntimeInitializeOnLoadManager (internal index #18).\r\n"),
                  1)
            << run.console;
        EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Memory report"), 1) << "the way down still runs";
    }
}

TEST_F(PlayerProcessTest, WithoutTheScriptingRuntimeThePlayerSaysSoAndEnds)
{
    const RunResult run = RunPlayer({});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "Unable to load mono library from " + DataFolder().string() +
                                     "/Mono/x86_64/libmono.so\n"),
              1)
        << run.console;
    EXPECT_EQ(Count(run.console, " not found\n"), 0) << run.console;
    EXPECT_EQ(Count(run.console, "Failed to load mono\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 0) << run.console;
}

TEST_F(PlayerProcessTest, WithoutAGameThePlayerSaysSoAndEnds)
{
    LayOutScriptingRuntime();
    const RunResult run = RunPlayer({});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "No GlobalGameManagers file was found at " + DataFolder().string() +
                                     "/globalgamemanagers, quitting player!\n"),
              1)
        << run.console;
    EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 1) << run.console;
}

// The boot option chooses the runtime folder; a bad value keeps the legacy one.
TEST_F(PlayerProcessTest, TheBootOptionChoosesTheScriptingRuntime)
{
    struct Case
    {
        const char* bootConfig;
        const char* configFolder;
        bool invalid;
    };
    const Case cases[] = {
        {nullptr, "Mono", false},
        {"scripting-runtime-version=LATEST\n", "MonoBleedingEdge", false},
        {"scripting-runtime-version=legacy\n", "Mono", false},
        {"scripting-runtime-version=4.5\n", "Mono", true},
    };
    WriteGame("good");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bootConfig != nullptr ? c.bootConfig : "no boot.config");
        fs::remove(DataFolder() / "boot.config");
        if (c.bootConfig != nullptr)
            std::ofstream(DataFolder() / "boot.config") << c.bootConfig;
        const RunResult run = RunPlayer({});
        EXPECT_EQ(run.exitCode, 0) << run.console;
        EXPECT_EQ(Count(run.console, "no boot config - using default values\n"), c.bootConfig == nullptr ? 1 : 0);
        EXPECT_EQ(Count(run.console, "Mono path[0] = '" + DataFolder().string() + "/Managed'\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Mono config path = '" + DataFolder().string() + "/" + c.configFolder + "/etc'\n"),
                  1)
            << run.console;
        EXPECT_EQ(Count(run.console, "Invalid argument '4.5' specified for boot config option "
                                     "'scripting-runtime-version'\n"),
                  c.invalid ? 1 : 0)
            << run.console;
    }
}
} // namespace
