// The player as a process: the real OrvixPlayer runs on a data folder that
// the demo game writer made, with a home folder of its own, and the test
// reads its exit code, its console output and its log file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

struct RunningProgram
{
    pid_t pid = -1;
    fs::path outputFile;
};

// Output goes to a file: a pipe could fill while the child still writes.
RunningProgram StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const fs::path& outputFile, const std::vector<std::string>& environment)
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
    RunningProgram running;
    running.outputFile = outputFile;
    if (posix_spawn(&running.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        running.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return running;
}

bool AnyContains(const std::vector<fs::path>& files, const std::string& piece)
{
    for (const fs::path& file : files)
        if (ReadText(file).find(piece) != std::string::npos)
            return true;
    return false;
}

// Waits for the program's end. With watched files, the program is sent
// SIGTERM (the quit signal) once any of them shows that its main loop runs.
RunResult FinishProgram(RunningProgram& running, const std::vector<fs::path>& watched = {})
{
    RunResult result;
    if (running.pid < 0)
        return result;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    bool terminated = watched.empty();
    int status = 0;
    while (true)
    {
        const pid_t done = waitpid(running.pid, &status, WNOHANG);
        if (done == running.pid)
            break;
        if (Clock::now() > deadline)
        {
            kill(running.pid, SIGKILL);
            waitpid(running.pid, &status, 0);
            ADD_FAILURE() << "the program did not end";
            break;
        }
        if (!terminated && AnyContains(watched, "Main loop\n"))
        {
            kill(running.pid, SIGTERM);
            terminated = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.console = ReadText(running.outputFile);
    running.pid = -1;
    return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const fs::path& outputFile,
                     const std::vector<std::string>& environment)
{
    RunningProgram running = StartProgram(program, arguments, outputFile, environment);
    return FinishProgram(running);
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
    fs::path PlayerLog() const { return m_Folder / "home/.config/orvix3d/Orvix Demo/Demo/Player.log"; }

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

    // A log of an earlier run would end this one before it starts.
    RunningProgram StartPlayer(const std::vector<std::string>& arguments, const std::string& console = "console.txt")
    {
        fs::remove(PlayerLog());
        return StartProgram(Player().string(), arguments, m_Folder / console, Environment());
    }

    // Ends the run with the quit signal once its main loop runs, as seen in
    // its console, its log or the extra files.
    RunResult FinishPlayer(RunningProgram& running, std::vector<fs::path> watched = {})
    {
        watched.push_back(running.outputFile);
        watched.push_back(PlayerLog());
        RunResult result = FinishProgram(running, watched);
        EXPECT_EQ(Count(result.console, "Sanitizer"), 0) << result.console;
        return result;
    }

    RunResult RunPlayer(const std::vector<std::string>& arguments, std::vector<fs::path> watched = {})
    {
        RunningProgram running = StartPlayer(arguments);
        return FinishPlayer(running, std::move(watched));
    }

    fs::path PreferencesFile() const { return PlayerLog().parent_path() / "prefs"; }

    fs::path m_Folder;
};

TEST_F(PlayerProcessTest, TheDemoGameRunsItsStartUpStepsInOrderAndEndsAtTheQuitSignal)
{
    WriteGame("good");
    const std::vector<std::string> variants[] = {{"-nographics"}, {"-batchmode", "-nographics"}};
    for (const std::vector<std::string>& arguments : variants)
    {
        SCOPED_TRACE(arguments.size());
        fs::remove(PlayerLog());
        const RunResult run = RunPlayer(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        EXPECT_EQ(Count(run.console, "Found path: " + Player().string() + "\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Data folder: " + DataFolder().string() + "\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Logging to " + PlayerLog().string() + "\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "no boot config"), 0) << "the demo has its boot.config";
        EXPECT_EQ(Count(run.console, "Mono config path = '" + DataFolder().string() + "/MonoBleedingEdge/etc'\n"), 1)
            << "the demo's boot.config chooses the current runtime";
        EXPECT_EQ(Count(run.console, "Failed"), 0) << run.console;

        // After "Logging to" everything goes to the per-user log: the steps
        // run in order through both, then the loop, then the way down.
        const std::string log = ReadText(PlayerLog());
        const std::string all = run.console + log;
        size_t at = 0;
        for (int step = 1; step <= 29; ++step)
        {
            const std::string line = "Start-up step " + std::to_string(step) + ": ";
            EXPECT_EQ(Count(all, line), 1) << line;
            const size_t found = all.find(line);
            ASSERT_NE(found, std::string::npos) << line << all;
            if (step > 1)
            {
                EXPECT_GT(found, at) << line;
            }
            at = found;
        }
        EXPECT_EQ(Count(run.console, "Start-up step 22: "), 0) << "the log moved at step 21";

        // The first scene of the build settings, read from "level0": the
        // demo's root "Demo" with its child.
        const std::string firstScene = "First scene Assets/level0.orvix loaded: 1 root objects\n";
        EXPECT_EQ(Count(all, firstScene), 1) << all;
        EXPECT_GT(all.find(firstScene), all.find("Start-up step 28: first scene\n")) << all;
        EXPECT_LT(all.find(firstScene), all.find("Start-up step 29: ")) << all;
        EXPECT_EQ(Count(all, "couldn't be loaded"), 0) << all;
        EXPECT_EQ(Count(all, "Unknown error occurred while loading"), 0) << all;
        const size_t loop = log.find("Main loop\n");
        const size_t report = log.find("Memory report (allocators by label):\n");
        ASSERT_NE(loop, std::string::npos) << log;
        ASSERT_NE(report, std::string::npos) << log;
        EXPECT_LT(loop, report) << "the report comes with the way down";
        EXPECT_EQ(Count(run.console, "Memory report"), 0) << "the console stops at the log's opening";
        EXPECT_TRUE(fs::exists(PreferencesFile())) << "the preferences are written";

        // Reading the global managers at step 25 awakens the scripting
        // manager, which loads the engine's assemblies.
        const size_t reload = log.find("Begin MonoManager ReloadAssembly\n");
        ASSERT_NE(reload, std::string::npos) << log;
        EXPECT_GT(reload, log.find("Start-up step 25: ")) << log;
        EXPECT_LT(reload, log.find("Start-up step 26: ")) << log;
        EXPECT_EQ(Count(log, "- Completed reload, in "), 1) << log;
        EXPECT_EQ(Count(log, "Failed loading assembly"), 0) << log;
    }
}

TEST_F(PlayerProcessTest, TheDemoGameRunsThePlayerLoopOnItsStoredTimeAndBuildSettings)
{
    WriteGame("good");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-nographics"}, std::vector<std::string>{"-nographics", "-batchmode"}})
    {
        SCOPED_TRACE(arguments.back());
        fs::remove(PlayerLog());
        RunningProgram running = StartPlayer(arguments);
        // Let the loop run for a while before the quit signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const RunResult run = FinishPlayer(running);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const std::string all = run.console + ReadText(PlayerLog());
        EXPECT_EQ(Count(all, "Main loop\n"), 1) << all;
        for (const char* absent : {"Incompatible build settings.", "called recursively", "Skipped rendering frame",
                                   "Failed to load", "Time.timeScale", "is missing!", "could not be instantiated",
                                   "Recursive Serialization"})
            EXPECT_EQ(Count(all, absent), 0) << absent << "\n" << all;
        // The root's script, stored in the scene after its component, runs
        // in every frame of the loop, counting from 1.
        const size_t first = all.find("Demo frame 1\n");
        ASSERT_NE(first, std::string::npos) << all;
        EXPECT_GT(first, all.find("Main loop\n")) << all;
        EXPECT_EQ(Count(all, "Demo frame 1\n"), 1) << all;
        EXPECT_NE(all.find("Demo frame 2\n"), std::string::npos) << all;
    }
}

// Asked for a number of frames, the demo's script quits the application at
// that frame itself: the quit message reaches it, and the player ends with 0
// after exactly that many frames.
TEST_F(PlayerProcessTest, TheDemoScriptQuitsTheApplicationAtTheFrameItIsGiven)
{
    WriteGame("good");
    RunningProgram running = StartPlayer({"-nographics", "-frames", "4"});
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(running.pid, &status, WNOHANG) != running.pid)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(running.pid, SIGKILL);
            waitpid(running.pid, &status, 0);
            FAIL() << "the player did not quit by itself";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    running.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string all = ReadText(running.outputFile) + ReadText(PlayerLog());
    size_t at = all.find("Demo awake\n");
    ASSERT_NE(at, std::string::npos) << all;
    for (const char* line : {"Main loop\n", "Demo frame 1\n", "Demo frame 4\n", "OnApplicationQuit\n"})
    {
        const size_t next = all.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << "\n" << all;
        at = next;
    }
    EXPECT_EQ(Count(all, "Demo frame 5\n"), 0) << all;
    EXPECT_EQ(Count(all, "OnApplicationQuit\n"), 1) << all;
}

// A first scene that is missing, cut short or not listed is reported; the
// player runs on without its objects and ends at the quit signal as usual.
TEST_F(PlayerProcessTest, AFirstSceneThatCannotBeLoadedIsReportedAndThePlayerRunsOn)
{
    const struct
    {
        const char* name;
        const char* mode;
        void (*damage)(const fs::path& level);
        const char* message;
    } cases[] = {
        {"missing", "good", [](const fs::path& level) { fs::remove(level); },
         "/OrvixPlayer_Data/level0' was not found."},
        {"truncated", "good", [](const fs::path& level) { fs::resize_file(level, fs::file_size(level) / 2); },
         "Unknown error occurred while loading 'level0'."},
        {"not listed", "no-scenes", [](const fs::path&) {}, "The build settings list no scene to load first."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteGame(c.mode);
        c.damage(DataFolder() / "level0");
        const RunResult run = RunPlayer({"-nographics"});
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const std::string log = ReadText(PlayerLog());
        EXPECT_EQ(Count(log, " loaded: 1 root objects\n"), 0) << log;
        const size_t step = log.find("Start-up step 28: first scene\n");
        ASSERT_NE(step, std::string::npos) << log;
        EXPECT_NE(log.find(c.message, step), std::string::npos) << log;
        EXPECT_EQ(Count(log, "Main loop\n"), 1) << log;
    }
}

TEST_F(PlayerProcessTest, ABuildMadeByAnOlderVersionEndsThePlayerWithCodeOne)
{
    WriteGame("old-build");
    const RunResult run = RunPlayer({"-nographics", "-nolog"});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "Incompatible build settings."), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Main loop\n"), 0) << run.console;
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
    // The device is made at the graphics step, before the main loop runs.
    const size_t step = log.find("Start-up step 25: engine graphics and the global managers\n");
    ASSERT_NE(step, std::string::npos) << log;
    EXPECT_LT(step, log.find("Initialize engine version: ")) << log;
    EXPECT_LT(log.find("Initialize engine version: "), summary) << log;
    EXPECT_LT(summary, log.find("Start-up step 26: ")) << log;
    EXPECT_LT(summary, log.find("Main loop\n")) << log;
}

// With graphics the player opens its window (SDL's offscreen driver here,
// without a display) and probes the renderers. The demo game's build settings
// list no renderer; a forced OpenGL core renderer finds no OpenGL window.
// Either run ends with 1 after the way down.
TEST_F(PlayerProcessTest, WithGraphicsButNoGraphicsDeviceTheRunEndsWithStatusOne)
{
    WriteGame("good");
    std::vector<std::string> environment = Environment();
    std::erase_if(environment, [](const std::string& entry) {
        return entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
               entry.rfind("SDL_VIDEODRIVER=", 0) == 0;
    });
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-nolog"}, "No supported renderers found, exiting"},
        {{"-nolog", "-batchmode"}, "No supported renderers found, exiting"},
        {{"-nolog", "-force-glcore"}, "Forced renderer 17 is not supported, exiting"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.back());
        RunningProgram running = StartProgram(Player().string(), c.arguments, m_Folder / "console.txt", environment);
        const RunResult run = FinishProgram(running);
        EXPECT_EQ(run.exitCode, 1) << run.console;
        EXPECT_EQ(Count(run.console, "Start-up step 24: window and renderer\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Desktop is "), 1) << "the window opened: " << run.console;
        EXPECT_EQ(Count(run.console, "Failed to initialize ScreenManager"), 0) << run.console;
        EXPECT_EQ(Count(run.console, c.message), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Start-up step 25: "), 0) << run.console;
        EXPECT_EQ(Count(run.console, "Start-up step 26: "), 0) << run.console;
        EXPECT_EQ(Count(run.console, "Memory report"), 1) << "the way down still runs";
        EXPECT_EQ(Count(run.console, "Sanitizer"), 0) << run.console;
    }
}

// A game that delivers its configuration dialog: the player loads it from
// "Plugins/x86_64" before the window opens and hands it the callbacks; in
// batch mode the dialog is not shown.
TEST_F(PlayerProcessTest, TheConfigurationDialogDeliveredWithTheGameIsShownBeforeTheWindow)
{
    WriteGame("good");
    fs::create_directories(DataFolder() / "Plugins/x86_64");
    fs::copy_file(fs::path(ORVIX_SCREEN_SELECTOR_DATA_FOLDER) / "Plugins/x86_64/ScreenSelector.so",
                  DataFolder() / "Plugins/x86_64/ScreenSelector.so");
    const fs::path report = m_Folder / "dialog.txt";
    std::vector<std::string> environment = Environment();
    std::erase_if(environment, [](const std::string& entry) {
        return entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
               entry.rfind("SDL_VIDEODRIVER=", 0) == 0;
    });
    environment.push_back("SCREEN_SELECTOR_FIXTURE_REPORT=" + report.string());
    for (const bool batchMode : {false, true})
    {
        SCOPED_TRACE(batchMode ? "batch mode" : "with a window");
        fs::remove(report);
        std::vector<std::string> arguments = {"-nolog"};
        if (batchMode)
            arguments.push_back("-batchmode");
        RunningProgram running = StartProgram(Player().string(), arguments, m_Folder / "console.txt", environment);
        const RunResult run = FinishProgram(running);
        EXPECT_EQ(Count(run.console, "Error loading"), 0) << run.console;
        EXPECT_EQ(Count(run.console, "Error looking up"), 0) << run.console;
        EXPECT_EQ(Count(run.console, "Sanitizer"), 0) << run.console;
        if (batchMode)
        {
            EXPECT_FALSE(fs::exists(report));
            continue;
        }
        const std::string shown = ReadText(report);
        EXPECT_EQ(Count(shown, "callbacks 11\n"), 1) << shown;
        EXPECT_EQ(Count(shown, "title Demo Configuration\n"), 1) << shown;
        EXPECT_EQ(Count(shown, "icon " + (DataFolder() / "Resources/OrvixPlayer.png").string() + "\n"), 1) << shown;
        EXPECT_EQ(Count(shown, "banner " + (DataFolder() / "ScreenSelector.png").string() + "\n"), 1) << shown;
        // Shown before the window and renderer step.
        const size_t dialog = run.console.find("Start-up step 22: configuration dialog\n");
        ASSERT_NE(dialog, std::string::npos) << run.console;
        EXPECT_LT(dialog, run.console.find("Start-up step 24: "));
    }
}

TEST_F(PlayerProcessTest, WithoutTheManagerAssetsThePlayerSaysSoAndEnds)
{
    WriteGame("good");
    fs::remove(DataFolder() / "globalgamemanagers.assets");
    const RunResult run = RunPlayer({"-batchmode", "-nographics", "-nolog"});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n"), 1)
        << run.console;
    EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Start-up step 26: "), 0) << run.console;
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
        {{"-nographics"}, "allocators by label", {"ALLOC_DEFAULT:", "ALLOC_CACHEOBJECTS:", "ALLOC_TYPETREE:"},
         {"ALLOC_DEBUG:", "ALLOC_GAMEOBJECT:"}},
        {{"-systemallocator", "-nographics"}, "allocators by label", {"ALLOC_DEFAULT:", "ALLOC_GAMEOBJECT:"},
         {"ALLOC_CACHEOBJECTS:", "ALLOC_DEBUG:"}},
        {{"-debugallocator", "-nographics"}, "one allocator for every label", {"ALLOC_DEBUG:", "ALLOC_TEMP_THREAD:"},
         {"ALLOC_DEFAULT:", "ALLOC_GAMEOBJECT:"}},
    };
    for (const auto& c : cases)
    {
        const std::string name = c.arguments.size() == 1 ? "default" : c.arguments[0];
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
    const RunResult run = RunPlayer({"-nographics", "-logfile", named.string(), "-cleanedLogFile", cleaned.string()}, {named});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(Count(run.console, "Logging to"), 0) << run.console;
    EXPECT_FALSE(fs::exists(PlayerLog()));
    const std::string log = ReadText(named);
    EXPECT_EQ(Count(log, "Found path: " + Player().string() + "\n"), 1) << log;
    EXPECT_EQ(Count(log, "Memory report"), 1) << log;
    EXPECT_TRUE(fs::exists(cleaned)) << "the cleaned log's folder is made";

    fs::remove(named);
    const RunResult both = RunPlayer({"-nographics", "-logfile", named.string(), "-nolog"}, {named});
    ASSERT_EQ(both.exitCode, 0) << both.console;
    EXPECT_EQ(Count(ReadText(named), "Found path: " + Player().string() + "\n"), 1);
    EXPECT_FALSE(fs::exists(PlayerLog()));

    fs::remove(named);
    const RunResult quiet = RunPlayer({"-nographics", "-nolog"});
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
    for (const std::string& path : {(blocked / "cleaned.log").string(), std::string("/proc/orvix/x.log")})
    {
        SCOPED_TRACE(path);
        const RunResult run = RunPlayer({"-cleanedLogFile", path});
        EXPECT_EQ(run.exitCode, 127) << run.console;
        EXPECT_EQ(Count(run.console, "Unable to open log " + path + "\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Found path"), 0) << "the run ends before the start-up goes on";
    }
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
        // The player settings are the first of the start-up managers.
        EXPECT_EQ(Count(run.console, "PlayerInitEngineNoGraphics settings: Failed to load "
                                     "PlayerSettings (internal index #0).\r\n"),
                  1)
            << run.console;
        EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 1) << run.console;
        EXPECT_EQ(Count(run.console, "Memory report"), 1) << "the way down still runs";
    }
}

TEST_F(PlayerProcessTest, WithoutTheDataFolderThePlayerSaysSoAndEnds)
{
    const RunResult run = RunPlayer({"-nographics"});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "There is no data folder\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Failed to load mono"), 0) << run.console;
}

TEST_F(PlayerProcessTest, WithoutTheScriptingRuntimeThePlayerSaysSoAndEnds)
{
    // A data folder is one that holds the global managers.
    fs::create_directories(DataFolder());
    std::ofstream(DataFolder() / "globalgamemanagers") << "x";
    const RunResult run = RunPlayer({"-nographics"});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "Unable to load mono library from " + DataFolder().string() +
                                     "/Mono/x86_64/libmono.so\n"),
              1)
        << run.console;
    EXPECT_EQ(Count(run.console, " not found\n"), 0) << run.console;
    EXPECT_EQ(Count(run.console, "Failed to load mono\n"), 1) << run.console;
    EXPECT_EQ(Count(run.console, "Failed to initialize player\n"), 0) << run.console;
}

// A folder beside the player without the global managers is no data folder.
TEST_F(PlayerProcessTest, WithoutAGameThePlayerSaysSoAndEnds)
{
    LayOutScriptingRuntime();
    const RunResult run = RunPlayer({});
    EXPECT_EQ(run.exitCode, 1) << run.console;
    EXPECT_EQ(Count(run.console, "There is no data folder\n"), 1) << run.console;
}

// A second player of the same game, asked for by the option or by the boot
// configuration, gives way to the first.
TEST_F(PlayerProcessTest, ASecondSingleInstanceEndsAtOnce)
{
    WriteGame("good");
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* bootConfig;
    } cases[] = {
        {"option", {"-nographics", "-single-instance"}, nullptr},
        {"boot configuration", {"-nographics"}, "scripting-runtime-version=latest\nsingle-instance\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.bootConfig != nullptr)
            std::ofstream(DataFolder() / "boot.config") << c.bootConfig;
        RunningProgram first = StartPlayer(c.arguments, "first.txt");
        const std::vector<fs::path> firstFiles{first.outputFile, PlayerLog()};
        for (int wait = 0; wait < 6000 && !AnyContains(firstFiles, "Main loop\n"); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(AnyContains(firstFiles, "Main loop\n"));

        // Started as it is: the first one's log stays where it is.
        RunningProgram second = StartProgram(Player().string(), c.arguments, m_Folder / "second.txt", Environment());
        const RunResult secondRun = FinishProgram(second);
        EXPECT_EQ(secondRun.exitCode, 0) << secondRun.console;
        EXPECT_EQ(Count(secondRun.console, "Player is already running"), 1) << secondRun.console;
        EXPECT_EQ(Count(secondRun.console, "Start-up step 14: "), 0) << secondRun.console;

        const RunResult firstRun = FinishPlayer(first);
        EXPECT_EQ(firstRun.exitCode, 0) << firstRun.console;
        EXPECT_EQ(Count(firstRun.console, "Player is already running"), 0) << firstRun.console;
        // Taken before the player settings are read: in the "unknown" folders.
        const fs::perms lock =
            fs::status(m_Folder / "home/.config/orvix3d/unknown/unknown/Lock").permissions();
        EXPECT_EQ(lock, fs::perms::owner_all);
    }
}

// The screen and quality options end up in the preferences the run writes.
TEST_F(PlayerProcessTest, TheScreenAndQualityOptionsAreSavedAsPreferences)
{
    WriteGame("good");
    const struct
    {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> present;
        std::vector<std::string> absent;
    } cases[] = {
        // The demo's player settings: an 800 x 600 window.
        {{"-nographics"},
         {{"Screenmanager Resolution Width", "800"},
          {"Screenmanager Resolution Height", "600"},
          {"Screenmanager Is Fullscreen mode", "0"},
          {"OrvixSelectMonitor", "-1"}},
         {"OrvixGraphicsQuality"}},
        {{"-nographics", "-screen-width", "299", "-screen-height", "199"},
         {{"Screenmanager Resolution Width", "800"}, {"Screenmanager Resolution Height", "600"}},
         {}},
        {{"-nographics", "-screen-width", "300", "-screen-height", "200", "-monitor", "1"},
         {{"Screenmanager Resolution Width", "300"},
          {"Screenmanager Resolution Height", "200"},
          {"OrvixSelectMonitor", "0"}},
         {}},
        {{"-nographics", "-screen-fullscreen", "1"}, {{"Screenmanager Is Fullscreen mode", "1"}}, {}},
        // The quality option takes effect only with a window; without a
        // graphics device the run ends before it (the graphics steps' tests
        // cover it with a fake device).
        {{"-nographics", "-screen-quality", "Fantastic"}, {}, {"OrvixGraphicsQuality"}},
    };
    for (const auto& c : cases)
    {
        std::string name;
        for (const std::string& argument : c.arguments)
            name += argument + " ";
        SCOPED_TRACE(name);
        fs::remove(PreferencesFile());
        const RunResult run = RunPlayer(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.console;
        const std::string preferences = ReadText(PreferencesFile());
        for (const auto& [key, value] : c.present)
            EXPECT_EQ(Count(preferences, "<pref name=\"" + key + "\" type=\"int\">" + value + "</pref>"), 1)
                << key << "\n" << preferences;
        for (const std::string& key : c.absent)
            EXPECT_EQ(Count(preferences, "\"" + key + "\""), 0) << key << "\n" << preferences;
    }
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
        const RunResult run = RunPlayer({"-nographics"});
        EXPECT_EQ(run.exitCode, 0) << run.console;
        EXPECT_EQ(Count(run.console, "no boot config - using default values"), c.bootConfig == nullptr ? 1 : 0);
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
