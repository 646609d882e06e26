#include "Runtime/Files/DynamicLibrary.h"

#include <dlfcn.h>
#include <string>

#include <gtest/gtest.h>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
const char* const kPluginPath = ORVIX_FILES_TEST_PLUGIN_PATH;

std::string PluginFolder()
{
    const std::string path = kPluginPath;
    return path.substr(0, path.rfind('/'));
}
std::string PluginFileName()
{
    const std::string path = kPluginPath;
    return path.substr(path.rfind('/') + 1);
}

// Whether the process still has the plug-in loaded at all.
bool PluginIsLoaded()
{
    void* handle = dlopen(kPluginPath, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

class DynamicLibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        UnloadDynamicLibraryByName(EngineString(kPluginPath));
        UnloadDynamicLibraryByName(EngineString(m_DottedPath.c_str()));
        EXPECT_FALSE(PluginIsLoaded());
    }
    std::string m_DottedPath = PluginFolder() + "/./" + PluginFileName();
};

TEST_F(DynamicLibraryTest, OneNameOpensOnceAndOneUnloadClosesIt)
{
    void* first = LoadDynamicLibrary(EngineString(kPluginPath), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadDynamicLibrary(EngineString(kPluginPath), true), first);
    EXPECT_EQ(FindLoadedDynamicLibrary(EngineString(kPluginPath)), first);
    // Had the second load opened again, one close would leave it loaded.
    UnloadDynamicLibrary(first);
    EXPECT_FALSE(PluginIsLoaded());
    EXPECT_EQ(FindLoadedDynamicLibrary(EngineString(kPluginPath)), nullptr);
}

TEST_F(DynamicLibraryTest, TwoSpellingsAreTwoNames)
{
    void* plain = LoadDynamicLibrary(EngineString(kPluginPath), false);
    void* dotted = LoadDynamicLibrary(EngineString(m_DottedPath.c_str()), false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain, dotted);
    UnloadDynamicLibraryByName(EngineString(kPluginPath));
    // The second name holds its own reference.
    EXPECT_TRUE(PluginIsLoaded());
    EXPECT_EQ(FindLoadedDynamicLibrary(EngineString(m_DottedPath.c_str())), dotted);
}

TEST_F(DynamicLibraryTest, MissingLibraryAnswersNullSilently)
{
    orvix::test::EngineMessageCapture capture;
    EXPECT_EQ(LoadDynamicLibrary(EngineString("/nonexistent/libnothing.so"), false), nullptr);
    EXPECT_EQ(LoadDynamicSymbol(EngineString("/nonexistent/libnothing.so"), EngineString("x")), nullptr);
    EXPECT_EQ(FindLoadedDynamicLibrary(EngineString("/nonexistent/libnothing.so")), nullptr);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(DynamicLibraryTest, SymbolLookup)
{
    orvix::test::EngineMessageCapture capture;
    void* library = LoadDynamicLibrary(EngineString(kPluginPath), false);
    ASSERT_NE(library, nullptr);
    using Function = int (*)();
    Function first = reinterpret_cast<Function>(LookupDynamicSymbol(library, EngineString("OrvixTestPluginFirst")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first(), 1);
    EXPECT_TRUE(capture.Messages().empty());

    EXPECT_EQ(LookupDynamicSymbol(library, EngineString("OrvixTestPluginMissing")), nullptr);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.CountStartingWith("Could not load symbol OrvixTestPluginMissing : "), 1);
    EXPECT_NE(capture.Messages()[0].mode & kLogModeError, 0);

    EXPECT_NE(LoadDynamicSymbol(EngineString(kPluginPath), EngineString("OrvixTestPluginThird")), nullptr);
}

TEST_F(DynamicLibraryTest, LoadDynamicSymbolsStopsAtTheFirstMissing)
{
    orvix::test::EngineMessageCapture capture;
    int sentinel = 0;
    void* first = &sentinel;
    void* second = &sentinel;
    void* third = &sentinel;
    EXPECT_FALSE(LoadDynamicSymbols(kPluginPath, "OrvixTestPluginFirst", &first, "OrvixTestPluginMissing", &second,
                                    "OrvixTestPluginThird", &third, static_cast<const char*>(nullptr)));
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, &sentinel);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, &sentinel);

    EXPECT_TRUE(LoadDynamicSymbols(kPluginPath, "OrvixTestPluginFirst", &first, "OrvixTestPluginThird", &third,
                                   static_cast<const char*>(nullptr)));
    EXPECT_NE(third, &sentinel);
    EXPECT_NE(third, nullptr);
}

TEST_F(DynamicLibraryTest, EmptySymbolListLoadsNothing)
{
    EXPECT_TRUE(LoadDynamicSymbols(kPluginPath, static_cast<const char*>(nullptr)));
    EXPECT_FALSE(PluginIsLoaded());
}

TEST_F(DynamicLibraryTest, UnknownHandlesAndNamesAreLeftAlone)
{
    void* foreign = dlopen(kPluginPath, RTLD_NOW);
    ASSERT_NE(foreign, nullptr);
    UnloadDynamicLibrary(foreign);
    UnloadDynamicLibraryByName(EngineString("never-loaded.so"));
    EXPECT_TRUE(PluginIsLoaded());
    dlclose(foreign);
}

TEST_F(DynamicLibraryTest, CleanupForgetsTheMapAndALaterLoadMakesANewOne)
{
    void* first = LoadDynamicLibrary(EngineString(kPluginPath), false);
    ASSERT_NE(first, nullptr);
    CleanupDynamicLibraryRegistry(nullptr);
    EXPECT_FALSE(DynamicLibraryRegistryExists());
    // Forgotten, not closed.
    EXPECT_TRUE(PluginIsLoaded());
    EXPECT_EQ(LoadDynamicLibrary(EngineString(kPluginPath), false), first);
    EXPECT_TRUE(DynamicLibraryRegistryExists());
    UnloadDynamicLibrary(first);
    EXPECT_TRUE(PluginIsLoaded());
    dlclose(first);
}

TEST(AppendLibraryExtension, AlwaysAppends)
{
    EXPECT_STREQ(AppendLibraryExtension(EngineString("libfoo")).c_str(), "libfoo.so");
    EXPECT_STREQ(AppendLibraryExtension(EngineString("libfoo.so")).c_str(), "libfoo.so.so");
}
} // namespace
