#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Platform/Linux/PluginLibraries.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/NativePluginFixtures.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::CopyPluginFixture;
using orvix::test::EngineMessageCapture;
using orvix::test::TemporaryFolder;

std::string Text(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

class PluginLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Application = FileSystem::GetApplicationPath();
        FileSystem::SetApplicationPath(EngineString(m_Game.PathOf("game").c_str()));
    }
    void TearDown() override { FileSystem::SetApplicationPath(m_Application); }

    std::string Plugins() const { return m_Game.PathOf("game_Data/Plugins"); }
    std::string Touch(const std::string& relative) const
    {
        return m_Game.WriteFile("game_Data/Plugins/" + relative, "");
    }
    EngineString Find(const char* name) const { return FindPluginLibrary(EngineString(name)); }

    TemporaryFolder m_Game;
    EngineString m_Application;
};

TEST_F(PluginLibrariesTest, ThePluginsFolderLiesInTheDataFolder)
{
    EXPECT_EQ(Text(GetPluginsFolder()), Plugins());
}

TEST_F(PluginLibrariesTest, TheArchitectureFolderAndTheLibPrefixAreTriedFirst)
{
    const std::string architecture = Touch("x86_64/libfoo.so");
    const std::string plain = Touch("foo.so");
    EXPECT_EQ(Text(Find("foo")), architecture);
}

TEST_F(PluginLibrariesTest, LookupsFallBackThroughTheFoldersAndPrefixes)
{
    const struct
    {
        std::vector<std::string> files;
        const char* name;
        const char* expected; // relative to Plugins; null: the name comes back unchanged
    } cases[] = {
        {{"foo.so"}, "foo", "foo.so"},
        {{"libfoo.so", "foo.so"}, "foo", "libfoo.so"},
        // An architecture folder without the library: the plug-ins folder is searched next.
        {{"x86_64/other.so", "foo.so"}, "foo", "foo.so"},
        {{"x86_64/foo.so", "libfoo.so"}, "foo", "x86_64/foo.so"},
        {{"a/libb.so"}, "a/b", "a/libb.so"},
        {{"x86_64/a/b.so"}, "a/b", "x86_64/a/b.so"},
        // The suffix is always appended.
        {{"foo.so"}, "foo.so", nullptr},
        {{}, "foo", nullptr},
    };
    for (const auto& row : cases)
    {
        TemporaryFolder game;
        FileSystem::SetApplicationPath(EngineString(game.PathOf("game").c_str()));
        for (const std::string& file : row.files)
            game.WriteFile("game_Data/Plugins/" + file, "");
        SCOPED_TRACE(std::string(row.name) + " with " + (row.files.empty() ? "nothing" : row.files[0]));
        const std::string expected =
            row.expected != nullptr ? game.PathOf(std::string("game_Data/Plugins/") + row.expected) : row.name;
        EXPECT_EQ(Text(Find(row.name)), expected);
    }
}

TEST_F(PluginLibrariesTest, WithoutAPluginsFolderNothingIsPreloadedOrPrinted)
{
    EngineMessageCapture capture;
    EXPECT_FALSE(PreloadPlugins());
    EXPECT_TRUE(capture.ConsoleLines().empty());
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(PluginLibrariesTest, OnlySharedLibraryFilesAreCandidatesAndTheRestAreListed)
{
    // Text files stand in for candidates: they never load, so each candidate is listed at the end.
    for (const char* file : {"libfoo.so.meta", "foo.SO.META", "libfoo.so.2", "libfoo.so", "readme.txt", "x86_64/libz.so"})
        Touch(file);
    mkdir((Plugins() + "/bar.so").c_str(), 0755);
    EngineMessageCapture capture;

    EXPECT_FALSE(PreloadPlugins());

    const std::vector<std::string> expected = {"Unable to preload the following plugins:\n", "\tlibfoo.so\n",
                                               "\tlibfoo.so.2\n", "\tlibz.so\n"};
    EXPECT_EQ(capture.ConsoleLines(), expected);
    // dlopen failures are not reported one by one.
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(PluginLibrariesTest, ALibraryNeedingAnotherLoadsInTheFollowingPass)
{
    // "libA.so" sorts first and needs the library copied as "libB.so".
    CopyPluginFixture(m_Game, "libfixturePreloadDependent.so", "game_Data/Plugins/libA.so");
    CopyPluginFixture(m_Game, "libfixturePreloadDependency.so", "game_Data/Plugins/x86_64/libB.so");
    Touch("libC.so");
    EngineMessageCapture capture;

    EXPECT_TRUE(PreloadPlugins());

    const std::vector<std::string> expected = {"Preloaded 'libB.so'\n", "Preloaded 'libA.so'\n",
                                               "Unable to preload the following plugins:\n", "\tlibC.so\n"};
    EXPECT_EQ(capture.ConsoleLines(), expected);
    void* dependent = dlopen(m_Game.PathOf("game_Data/Plugins/libA.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(dependent, nullptr);
    using Function = int (*)();
    Function value = reinterpret_cast<Function>(dlsym(dependent, "FixturePreloadDependentValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 12);
    dlclose(dependent);
}
} // namespace
