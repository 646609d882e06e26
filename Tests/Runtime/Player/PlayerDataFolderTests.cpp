#include "Runtime/Player/PlayerDataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Tests/Runtime/Files/FileSystemTestEnvironment.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// The folder is kept for the process: each layout is looked at in a process
// of its own.
TEST(PlayerDataFolderDeathTest, TheFirstValidCandidateBesideTheExecutableIsTaken)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        std::vector<std::string> files;
        const char* expected;
    } cases[] = {
        {{"game_Data/globalgamemanagers", "Data/globalgamemanagers"}, "game_Data"},
        {{"game_Data/other", "Data/data.orvix3d"}, "Data"},
        {{"DataSource/data.orvix3d", "Data/globalgamemanagers"}, "DataSource"},
        {{"game_Data/data.orvix3d"}, "game_Data"},
        {{"game_Data/readme", "Data/readme"}, ""},
    };
    for (const auto& c : cases)
    {
        orvix::test::TemporaryFolder folder;
        for (const std::string& file : c.files)
            folder.WriteFile(file, "x");
        const std::string expected = c.expected[0] != '\0' ? folder.PathOf(c.expected) : std::string();
        EXPECT_EXIT(
            {
                FileSystem::SetApplicationPath(EngineString(folder.PathOf("game").c_str()));
                const bool found = GetPlayerDataFolder() == EngineString(expected.c_str());
                // Later changes of the executable's path do not move it.
                FileSystem::SetApplicationPath(EngineString("/elsewhere/other"));
                const bool kept = GetPlayerDataFolder() == EngineString(expected.c_str());
                _exit(found && kept ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.expected;
    }
}

TEST(PlayerDataFolderDeathTest, TheFileSystemAndTheMonoFolderFollowIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    orvix::test::TemporaryFolder folder;
    folder.WriteFile("demo_Data/globalgamemanagers", "x");
    folder.WriteFile("demo_Data/Mono/x86_64/libmono.so", "x");
    const std::string data = folder.PathOf("demo_Data");
    EXPECT_EXIT(
        {
            FileSystem::SetApplicationPath(EngineString(folder.PathOf("demo").c_str()));
            SetPlayerDataFolderFunction(&GetPlayerDataFolder);
            const bool answered = GetDataFolder() == EngineString(data.c_str()) &&
                                  GetManagedFolder() == EngineString((data + "/Managed").c_str());
            const bool mono = GetMonoFolder() == EngineString((data + "/Mono/x86_64").c_str());
            _exit(answered && mono ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PlayerDataFolderDeathTest, AMonoFolderWithoutArchitectureIsUsedItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    orvix::test::TemporaryFolder folder;
    folder.WriteFile("demo_Data/data.orvix3d", "x");
    folder.WriteFile("demo_Data/Mono/etc/config", "x");
    const std::string data = folder.PathOf("demo_Data");
    EXPECT_EXIT(
        {
            FileSystem::SetApplicationPath(EngineString(folder.PathOf("demo").c_str()));
            _exit(GetMonoFolder() == EngineString((data + "/Mono").c_str()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
// A stand-in dialog program first on PATH records what it was given; the
// wait returns once it has ended.
TEST(PlayerDataFolderDeathTest, TheDebuggerWaitShowsItsMessageThroughTheDialogProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    orvix::test::TemporaryFolder folder;
    const std::string out = folder.PathOf("arguments.txt");
    const std::string script =
        folder.WriteFile("bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"" + out + "\"\n");
    chmod(script.c_str(), 0755);
    const std::string path = folder.PathOf("bin") + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    EXPECT_EXIT(
        {
            setenv("PATH", path.c_str(), 1);
            setenv("ORVIX_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
            WaitForNativeDebugger();
            WaitForNativeDebugger();
            WaitForManagedDebugger();
            const std::string written = orvix::test::TemporaryFolder::ReadFile(out);
            const std::string expected = "3\n--info\n--title=Debug\n--text=You can attach a native debugger now if "
                                         "you want\n3\n--info\n--title=Debug\n--text=You can attach a managed "
                                         "debugger now if you want\n";
            _exit(written == expected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PlayerDataFolderDeathTest, WithoutTheVariableOrTheBootOptionNoDialogRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    orvix::test::TemporaryFolder folder;
    const std::string out = folder.PathOf("arguments.txt");
    const std::string script = folder.WriteFile("bin/zenity", "#!/bin/sh\necho ran >> \"" + out + "\"\n");
    chmod(script.c_str(), 0755);
    const std::string path = folder.PathOf("bin") + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    EXPECT_EXIT(
        {
            setenv("PATH", path.c_str(), 1);
            unsetenv("ORVIX_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
            WaitForNativeDebugger();
            WaitForManagedDebugger();
            _exit(access(out.c_str(), F_OK) != 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The boot options decide the waits: a key without a value counts as true,
// an unparsable value as the default false.
TEST(PlayerDataFolderDeathTest, TheDebuggerWaitBootOptionsDecideWhetherTheDialogRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* key;
        const char* value;
        bool waits;
    };
    const Case cases[] = {
        {"wait-for-native-debugger", "yes", true},   {"wait-for-managed-debugger", "1", true},
        {"wait-for-native-debugger", nullptr, true}, {"wait-for-native-debugger", "false", false},
        {"wait-for-managed-debugger", "x", false},   {"other-option", "true", false},
    };
    for (const Case& c : cases)
    {
        orvix::test::TemporaryFolder folder;
        const std::string out = folder.PathOf("arguments.txt");
        const std::string script = folder.WriteFile("bin/zenity", "#!/bin/sh\necho ran >> \"" + out + "\"\n");
        chmod(script.c_str(), 0755);
        const std::string path =
            folder.PathOf("bin") + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
        EXPECT_EXIT(
            {
                setenv("PATH", path.c_str(), 1);
                unsetenv("ORVIX_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
                GetBootConfig().Clear();
                GetBootConfig().Append(c.key, std::strlen(c.key), c.value,
                                       c.value != nullptr ? std::strlen(c.value) : 0);
                WaitForNativeDebugger();
                WaitForManagedDebugger();
                _exit((access(out.c_str(), F_OK) == 0) == c.waits ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.key << "=" << (c.value != nullptr ? c.value : "(none)");
    }
}
} // namespace
