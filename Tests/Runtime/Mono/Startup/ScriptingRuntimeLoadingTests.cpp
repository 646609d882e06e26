// Opening the runtime library and starting its domain, against the platform's
// stock runtime and a recording stand-in: no real runtime starts here.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/CrashSignals.h"
#include "Runtime/Mono/Startup/RuntimeLibraryFallback.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using orvix::test::LogCapture;
using orvix::test::TemporaryFolder;

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The store keeps the pointers it is given.
const char* const kNoOptions[] = {"test"};

// The recording library may stay mapped after the table closes it, keeping
// its calls and its failure switch: each test starts from a clean recorder.
void ResetRecordingRuntimeIfMapped()
{
    void* library = dlopen(ORVIX_RECORDING_RUNTIME, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (auto reset = reinterpret_cast<void (*)()>(dlsym(library, "recording_runtime_reset")))
        reset();
    dlclose(library);
}

// Every test leaves the table empty, the runtime stopped and the legacy setting.
class ScriptingRuntimeLoadingTest : public ::testing::Test
{
protected:
    // The start-up reads the command line, which the player always sets.
    void SetUp() override
    {
        SetupCommandLine(1, kNoOptions);
        ResetRecordingRuntimeIfMapped();
    }
    void TearDown() override
    {
        CleanupScriptingRuntime();
        UnloadMonoApiTable();
        ResetRecordingRuntimeIfMapped();
        SetScriptingRuntimeVersion(kScriptingRuntimeLegacy);
        SetupCommandLine(1, kNoOptions);
    }

    template<typename Function> Function Recorder(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(GetMonoApi().library, name));
    }
    std::string RecordedCalls() { return Recorder<const char* (*)()>("recording_runtime_calls")(); }
    void ResetRecorder() { Recorder<void (*)()>("recording_runtime_reset")(); }
};

TEST_F(ScriptingRuntimeLoadingTest, TheTableReportsEveryMissingNameAndClosesTheLibrary)
{
    struct Case
    {
        const char* library;
        bool loads;
        int missing;
        std::vector<std::string> named;
    };
    const TemporaryFolder folder;
    const std::string absent = folder.PathOf("libmono.so");
    const Case cases[] = {
        {absent.c_str(), false, 0, {"Unable to load mono library from " + absent + "\n"}},
        {ORVIX_STOCK_RUNTIME, false, 46,
         {"mono: function mono_orvix_g_free not found\n", "mono: function mono_class_is_blittable not found\n",
          "mono: function orvix_mono_method_is_generic not found\n", "mono: function lookup failed\n"}},
        {ORVIX_RECORDING_RUNTIME_LACKING_THREE, false, 3,
         {"mono: function mono_gc_collect not found\n", "mono: function mono_pmip not found\n",
          "mono: function mono_thread_attach not found\n", "mono: function lookup failed\n"}},
        {ORVIX_RECORDING_RUNTIME, true, 0, {}},
        {ORVIX_RUNTIME_SHIM, true, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.library);
        LogCapture log;
        EXPECT_EQ(LoadMonoApiTable(EngineString(c.library)), c.loads);
        EXPECT_EQ(IsMonoApiTableLoaded(), c.loads);
        EXPECT_EQ(GetMonoApi().library != nullptr, c.loads);
        EXPECT_EQ(Count(log.Text(), "mono: function "), c.missing + (c.missing > 0 ? 1 : 0)) << log.Text();
        EXPECT_EQ(Count(log.Text(), " not found\n"), c.missing);
        for (const std::string& line : c.named)
            EXPECT_EQ(Count(log.Text(), line), 1) << line;
        if (!c.loads)
        {
            EXPECT_EQ(GetMonoApi().mono_domain_get, nullptr) << "no slot of a failed resolution stays set";
        }
        UnloadMonoApiTable();
        EXPECT_FALSE(IsMonoApiTableLoaded());
    }
}

TEST_F(ScriptingRuntimeLoadingTest, UnloadingAnEmptyTableClosesNothing)
{
    UnloadMonoApiTable();
    UnloadMonoApiTable();
    EXPECT_EQ(GetMonoApi().library, nullptr);
    EXPECT_EQ(GetMonoApi().mono_add_internal_call, nullptr);
}

TEST_F(ScriptingRuntimeLoadingTest, TheBootOptionChoosesTheRuntimeIgnoringCase)
{
    struct Case
    {
        const char* value;
        int32_t before;
        int32_t after;
        bool invalid;
    };
    const Case cases[] = {
        {"LATEST", 0, 1, false},  {"latest", 0, 1, false}, {"legacy", 1, 0, false}, {"Legacy", 1, 0, false},
        {"4.5", 0, 0, true},      {"4.5", 1, 1, true},     {"lat", 0, 0, true},     {"", 1, 1, true},
        {nullptr, 1, 1, false},   {nullptr, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
        SetScriptingRuntimeVersion(c.before);
        LogCapture log;
        ReadScriptingRuntimeVersionOption(c.value);
        EXPECT_EQ(GetScriptingRuntimeVersion(), c.after);
        const std::string invalid = "Invalid argument '" + std::string(c.value != nullptr ? c.value : "") +
                                    "' specified for boot config option 'scripting-runtime-version'\n";
        EXPECT_EQ(log.Text(), c.invalid ? invalid : "");
    }
}

// The steps before the internal calls, in order, with what each was given.
TEST_F(ScriptingRuntimeLoadingTest, StartUpHandsTheRuntimeItsSettingsInOrder)
{
    struct Case
    {
        int32_t version;
        const char* runtimeVersion;
        bool nullArgv;
    };
    const Case cases[] = {{1, "'v4.0.30319'", false}, {0, "'v2.0.50727'", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.runtimeVersion);
        SetScriptingRuntimeVersion(c.version);
        ASSERT_TRUE(LoadMonoApiTable(EngineString(ORVIX_RECORDING_RUNTIME)));
        ResetRecorder();
        char program[] = "player";
        char* argv[] = {program, nullptr};
        LogCapture log;
        ASSERT_TRUE(InitializeScriptingDomain({EngineString("a"), EngineString("b")}, EngineString("cfg"),
                                              EngineString("data/Managed"), 1, c.nullArgv ? nullptr : argv));
        EXPECT_TRUE(IsScriptingRuntimeInitialized());
        const std::string calls = RecordedCalls();
        const std::string before = calls.substr(0, calls.find("mono_add_internal_call"));
        const std::string expected = std::string("mono_set_find_plugin_callback\n"
                                                 "mono_dl_fallback_register\n"
                                                 "mono_class_get_userdata_offset\n"
                                                 "mono_set_dirs('a', 'cfg')\n"
                                                 "mono_set_assemblies_path_null_separated(a\\0b\\0\\0)\n"
                                                 "mono_set_signal_chaining\n"
                                                 "mono_parse_default_optimizations\n"
                                                 "mono_set_defaults\n") +
                                     (c.nullArgv ? "mono_orvix_runtime_set_main_args(1, '')\n"
                                                 : "mono_orvix_runtime_set_main_args(1, 'player')\n") +
                                     "mono_orvix_set_data_dir('data/Managed')\n"
                                     "mono_jit_init_version('Orvix Root Domain', " +
                                     c.runtimeVersion +
                                     ")\n"
                                     "mono_config_parse(NULL)\n"
                                     "mono_thread_current\n"
                                     "mono_thread_set_main\n"
                                     "mono_orvix_domain_set_config\n"
                                     "mono_orvix_set_embeddinghostname('Orvix')\n"
                                     "mono_runtime_unhandled_exception_policy_set\n";
        EXPECT_EQ(before, expected);
        EXPECT_GT(Count(calls, "mono_add_internal_call\n"), 0) << "the bindings are registered afterwards";
        EXPECT_EQ(log.Text(), "Mono path[0] = 'a'\nMono path[1] = 'b'\nMono config path = 'cfg'\n");
        CleanupScriptingRuntime();
        EXPECT_FALSE(IsScriptingRuntimeInitialized());
        EXPECT_EQ(GetScriptingSearchPaths(), nullptr);
        UnloadMonoApiTable();
    }
}

TEST_F(ScriptingRuntimeLoadingTest, AnOverrideFolderIsSearchedFirstAndAnythingElseIsIgnored)
{
    const TemporaryFolder folder;
    const std::string file = folder.WriteFile("not-a-folder", "x");
    struct Case
    {
        std::string value;
        std::string log;
    };
    const Case cases[] = {
        {folder.Path(), "Mono path[0] = '" + folder.Path() + "'\nMono path[1] = 'Managed'\nMono config path = 'cfg'\n"},
        {file, "Mono path[0] = 'Managed'\nMono config path = 'cfg'\n"},
        {folder.PathOf("missing"), "Mono path[0] = 'Managed'\nMono config path = 'cfg'\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const char* const argv[] = {"player", "-overrideMonoSearchPath", c.value.c_str()};
        SetupCommandLine(3, argv);
        ASSERT_TRUE(LoadMonoApiTable(EngineString(ORVIX_RECORDING_RUNTIME)));
        ResetRecorder();
        LogCapture log;
        ASSERT_TRUE(InitializeScriptingDomain({EngineString("Managed")}, EngineString("cfg"),
                                              EngineString("Managed"), 0, nullptr));
        EXPECT_EQ(log.Text(), c.log);
        const std::string firstFolder = c.log.substr(16, c.log.find('\'', 16) - 16);
        EXPECT_EQ(Count(RecordedCalls(), "mono_set_dirs('" + firstFolder + "', 'cfg')\n"), 1) << RecordedCalls();
        CleanupScriptingRuntime();
        UnloadMonoApiTable();
    }
}

TEST_F(ScriptingRuntimeLoadingTest, ANullDomainFailsTheStartUp)
{
    LogCapture log;
    const EngineString library(ORVIX_RECORDING_RUNTIME);
    auto failDomain = []() {
        reinterpret_cast<void (*)(int)>(dlsym(GetMonoApi().library, "recording_runtime_fail_domain"))(1);
        return true;
    };
    EXPECT_FALSE(LoadScriptingRuntime({EngineString("Managed")}, EngineString("cfg"), EngineString("Managed"), library,
                                      0, nullptr, failDomain));
    EXPECT_EQ(Count(log.Text(), "mono: initialization failed\n"), 1) << log.Text();
    EXPECT_EQ(Count(RecordedCalls(), "mono_config_parse"), 0) << "nothing is configured after the failure";
    EXPECT_TRUE(IsScriptingRuntimeInitialized()) << "the start-up state stays until shutdown";
}

TEST_F(ScriptingRuntimeLoadingTest, AFailingExtraStepEndsTheLoadingSilently)
{
    LogCapture log;
    EXPECT_FALSE(LoadScriptingRuntime({EngineString("Managed")}, EngineString("cfg"), EngineString("Managed"),
                                      EngineString(ORVIX_RECORDING_RUNTIME), 0, nullptr, [] { return false; }));
    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
}

// The fallback opens relative names in Mono/x86_64 of the data folder, or in
// Mono when that has no such folder; it speaks only when asked for an error.
TEST_F(ScriptingRuntimeLoadingTest, TheLibraryFallbackOpensRelativeNamesInTheRuntimeFolder)
{
    for (const bool architectureFolder : {false, true})
    {
        SCOPED_TRACE(architectureFolder);
        const TemporaryFolder folder;
        mkdir(folder.PathOf("Mono").c_str(), 0755);
        if (architectureFolder)
            mkdir(folder.PathOf("Mono/x86_64").c_str(), 0755);
        const std::string expectedFolder = folder.PathOf(architectureFolder ? "Mono/x86_64" : "Mono");
        ASSERT_TRUE(LoadMonoApiTable(EngineString(ORVIX_RECORDING_RUNTIME)));
        ASSERT_TRUE(InitializeScriptingDomain({EngineString(folder.PathOf("Managed").c_str())}, EngineString("cfg"),
                                              EngineString(folder.PathOf("Managed").c_str()), 0, nullptr));
        EXPECT_EQ(GetFallbackPluginFolder(), expectedFolder);

        char* error = nullptr;
        LogCapture log;
        EXPECT_EQ(FallbackLoadLibrary(ORVIX_RECORDING_RUNTIME, 0, &error, nullptr), nullptr) << "absolute names";
        EXPECT_EQ(FallbackLoadLibrary("libmissing.so", 0, nullptr, nullptr), nullptr);
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(FallbackLoadLibrary("libmissing.so", 0, &error, nullptr), nullptr);
        EXPECT_EQ(log.Text(), "Fallback handler could not load library " + expectedFolder + "/libmissing.so\n");
        EXPECT_EQ(error, nullptr) << "the error text is never written";

        // A library that is there opens and answers its symbols.
        symlink(ORVIX_RECORDING_RUNTIME, (expectedFolder + "/librecording.so").c_str());
        void* library = FallbackLoadLibrary("librecording.so", 0, &error, nullptr);
        ASSERT_NE(library, nullptr);
        log.Clear();
        EXPECT_NE(FallbackLoadSymbol(library, "mono_domain_get", &error, nullptr), nullptr);
        EXPECT_EQ(FallbackLoadSymbol(library, "no_such_symbol", nullptr, nullptr), nullptr);
        EXPECT_EQ(FallbackLoadSymbol(library, "no_such_symbol", &error, nullptr), nullptr);
        EXPECT_EQ(log.Text(), "Fallback handler could not load symbol no_such_symbol\n");
        EXPECT_EQ(FallbackCloseLibrary(library, nullptr), nullptr);
        CleanupScriptingRuntime();
        UnloadMonoApiTable();
    }
}

TEST_F(ScriptingRuntimeLoadingTest, PlatformAssembliesAreThoseOfTheSearchFolders)
{
    const TemporaryFolder folder;
    mkdir(folder.PathOf("Managed").c_str(), 0755);
    mkdir(folder.PathOf("Other").c_str(), 0755);
    symlink(folder.PathOf("Managed").c_str(), folder.PathOf("Linked").c_str());
    ASSERT_TRUE(LoadMonoApiTable(EngineString(ORVIX_RECORDING_RUNTIME)));
    ASSERT_TRUE(InitializeScriptingDomain({EngineString(folder.PathOf("Managed").c_str())}, EngineString("cfg"),
                                          EngineString(folder.PathOf("Managed").c_str()), 0, nullptr));
    std::string backslashed = folder.PathOf("Managed/OrvixEngine.dll");
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    struct Case
    {
        std::string path;
        bool platform;
    };
    const Case cases[] = {
        {folder.PathOf("Managed/OrvixEngine.dll"), true},
        {backslashed, true},
        {folder.PathOf("Linked/OrvixEngine.dll"), true},
        {folder.PathOf("Other/OrvixEngine.dll"), false},
        {folder.PathOf("Missing/OrvixEngine.dll"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformAssemblyPath(c.path.c_str()), c.platform ? 1 : 0) << c.path;
}

// The sanitizers would report the write themselves; the handler is tested.
__attribute__((no_sanitize("undefined", "address"), noinline)) void WriteThroughNull(int* volatile* target)
{
    **target = 1;
}

// A fault in native code: the line, frames numbered from 0, then abort.
TEST(CrashSignalHandlerTest, AWriteThroughNullPrintsTheStackAndAborts)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        InstallCrashSignalHandlers();
        int* volatile nowhere = nullptr;
        WriteThroughNull(&nowhere);
        _exit(0);
    }
    close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(got));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << text;
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << text;
    EXPECT_EQ(text.rfind("Receiving unhandled NULL exception\n#0  0x", 0), 0u) << text;
    EXPECT_NE(text.find("\n#1  0x"), std::string::npos) << text;
    EXPECT_NE(text.find(" in "), std::string::npos) << text;
}
} // namespace
