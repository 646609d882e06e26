// The MonoManager over the real runtime (the platform's Mono behind the
// shim), started once for this process from a data folder laid out at build
// time: assembly 0 the main engine assembly, 1 the core module, 2 a test
// module, 48 a test game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/ManagedStream/ManagedStreamCalls.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/MonoManager/CoreManagedClassTable.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Tests/Runtime/Mono/MonoManager/MonoManagerTestWorld.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const std::string kData = ORVIX_MANAGER_DATA_FOLDER;
const std::string kOverride = kData + "/Override";
const std::string kNoCore = kData + "/NoCore";
const char* const kCommandLine[] = {"test"};

// Every test of this binary runs in a process of its own, all at once, over
// one data folder: a file is replaced by a rename, so no process ever opens a
// half-written copy.
void ReplaceFile(const std::string& to, const std::function<void(const std::string&)>& write)
{
    const std::string temporary = to + ".part" + std::to_string(getpid());
    write(temporary);
    std::filesystem::rename(temporary, to);
}

void CopyFile(const std::string& from, const std::string& to)
{
    ReplaceFile(to, [&](const std::string& temporary) {
        std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing);
    });
}

const orvix::test::RealRuntimeStart& StartedRuntime()
{
    static const orvix::test::RealRuntimeStart runtime = [] {
        orvix::test::RealRuntimeStart result = orvix::test::StartRealRuntime(kData);
        // Assembly 47's file exists; a game and an engine file do not open.
        CopyFile(kData + "/Managed/OrvixTestModule.dll", kData + "/Managed/Unused47.dll");
        // A data folder whose core module is missing.
        std::filesystem::create_directories(kNoCore + "/Managed");
        for (const char* name : {"OrvixEngine.dll", "OrvixTestModule.dll", "GameScripts.dll"})
            CopyFile(kData + "/Managed/" + name, kNoCore + "/Managed/" + name);
        ReplaceFile(kData + "/Managed/Broken.dll",
                    [](const std::string& temporary) { std::ofstream(temporary) << "not an assembly at all"; });
        std::filesystem::create_directories(kOverride);
        CopyFile(kData + "/Managed/OrvixEngine.dll", kOverride + "/OrvixEngine.dll");
        // The player resolves the relative "Managed" folder against the
        // data folder it made current.
        CreateFileSystem();
        SetCurrentDirectory(EngineString(kData.c_str()));
        return result;
    }();
    return runtime;
}

// 0 before the engine assembly was ever loaded.
int InitCount(MonoImage* engine)
{
    if (engine == nullptr)
        return 0;
    MonoApiTable& mono = GetMonoApi();
    MonoClass* initializer = mono.mono_class_from_name(engine, "OrvixEngine", "ClassLibraryInitializer");
    MonoMethod* method = initializer != nullptr ? mono.mono_class_get_method_from_name(initializer, "GetInitCount", 0)
                                                : nullptr;
    if (method == nullptr)
        return -1;
    MonoObject* exception = nullptr;
    MonoObject* boxed = mono.mono_runtime_invoke(method, nullptr, nullptr, &exception);
    return boxed != nullptr ? *static_cast<int*>(mono.mono_object_unbox(boxed)) : -1;
}

// The initialiser lives in the core module.
MonoImage* CoreImage()
{
    MonoApiTable& mono = GetMonoApi();
    MonoAssemblyName* name = nullptr;
    mono.mono_assembly_name_parse("OrvixEngine.CoreModule", &name);
    MonoAssembly* assembly = name != nullptr ? mono.mono_assembly_loaded(name) : nullptr;
    return assembly != nullptr ? mono.mono_assembly_get_image(assembly) : nullptr;
}

// The console lines printed while it lives, joined.
std::string Console(const orvix::test::EngineMessageCapture& capture)
{
    std::string text;
    for (const std::string& line : capture.ConsoleLines())
        text += line;
    return text;
}

bool Contains(const orvix::test::EngineMessageCapture& capture, const std::string& text)
{
    return Console(capture).find(text) != std::string::npos;
}

class MonoManagerProcessTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(StartedRuntime().started) << StartedRuntime().log; }
    void TearDown() override { SetGameManagerByIndex(kMonoManager, nullptr); }

    // The given names from 0 and 48 (and any given after 48); the rest up to
    // 46 empty; 47 named after a file that exists.
    MonoManager& MakeManager(std::vector<std::string> names, std::vector<std::string> gameNames = {})
    {
        MonoManager& manager = world.NewManager();
        names.resize(48);
        names[47] = "Unused47.dll";
        names.push_back("GameScripts.dll");
        for (const std::string& name : gameNames)
            names.push_back(name);
        for (size_t i = 0; i < names.size(); ++i)
        {
            manager.m_AssemblyNames.push_back(EngineString(names[i].c_str()));
            manager.m_AssemblyTypes.push_back(i >= 48 ? 1 : 0);
        }
        SetGameManagerByIndex(kMonoManager, &manager);
        return manager;
    }

    MonoManager& MakeStandardManager(std::vector<std::string> gameNames = {})
    {
        return MakeManager({"OrvixEngine.dll", "OrvixEngine.CoreModule.dll", "OrvixTestModule.dll"}, gameNames);
    }

    orvix::test::MonoManagerWorld world;
};

TEST_F(MonoManagerProcessTest, TheReloadLoadsTheAvailableAssembliesAndRunsTheInitialiserOnce)
{
    MonoManager& manager = MakeStandardManager();
    const int before = InitCount(CoreImage());
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    const std::string text = Console(messages);
    EXPECT_EQ(text.find("Begin MonoManager ReloadAssembly\n"), 0u) << text;
    const size_t timing = text.find("- Completed reload, in ");
    ASSERT_NE(timing, std::string::npos) << text;
    EXPECT_EQ(text.substr(timing + 23 + 6), " seconds\n") << text;
    EXPECT_EQ(text.find("Found Assembly:"), std::string::npos) << text;
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front().text;

    for (int32_t n : {0, 1, 2, 48})
        EXPECT_NE(manager.GetLoadedImage(n), nullptr) << n;
    for (int32_t n = 3; n <= 47; ++n)
        EXPECT_EQ(manager.GetLoadedImage(n), nullptr) << n;
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(manager.GetLoadedImage(48)), 48);
    EXPECT_EQ(InitCount(manager.GetLoadedImage(1)), before + 1);

    dynamic_array<EngineString> userAssemblies(kMemTempAlloc);
    GetAllUserAssemblyNames(userAssemblies);
    ASSERT_EQ(userAssemblies.size(), 1u);
    EXPECT_STREQ(userAssemblies[0].c_str(), "GameScripts.dll");
    // The runtime's own services stay in place beside the slots.
    EXPECT_NE(NewManagedString("kept"), nullptr);
}

TEST_F(MonoManagerProcessTest, WithoutNamesNothingLoadsButTheTimingLinePrints)
{
    MonoManager& manager = world.NewManager();
    SetGameManagerByIndex(kMonoManager, &manager);
    MonoImage* engine = CoreImage();
    const int before = InitCount(engine);
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    EXPECT_TRUE(Contains(messages, "Begin MonoManager ReloadAssembly\n"));
    EXPECT_NE(Console(messages).find("- Completed reload, in "), std::string::npos) << Console(messages);
    EXPECT_EQ(manager.GetLoadedImage(0), nullptr);
    if (engine != nullptr)
    {
        EXPECT_EQ(InitCount(engine), before);
    }
}

TEST_F(MonoManagerProcessTest, ACorruptGameAssemblyIsReportedAndTheOthersLoad)
{
    MonoManager& manager = MakeStandardManager({"Broken.dll"});
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    EXPECT_TRUE(Contains(messages, "Failed loading assembly Managed/Broken.dll\n")) << Console(messages);
    ASSERT_EQ(messages.Messages().size(), 1u);
    const orvix::test::CapturedMessage& message = messages.Messages()[0];
    // The forwarded copy ends with the (empty) stack trace's line break.
    EXPECT_EQ(message.text, "Loading script assembly \"Managed/Broken.dll\" failed!\n");
    EXPECT_EQ(message.mode, 0x44);
    EXPECT_EQ(message.file, "Runtime/Mono/MonoManager");
    EXPECT_EQ(message.line, 964);
    EXPECT_EQ(message.instanceID, manager.GetInstanceID());
    EXPECT_NE(manager.GetLoadedImage(48), nullptr);
    EXPECT_EQ(manager.GetLoadedImage(49), nullptr);
    EXPECT_NE(Console(messages).find("- Completed reload, in "), std::string::npos);
}

TEST_F(MonoManagerProcessTest, WithAheadOfTimeCodeACorruptAssemblyOnlyPrints)
{
    const char* argv[] = {"player"};
    GetBootConfig().InitFromText(argv, 1, "mono-codegen=aotgen\n", 20);
    MonoManager& manager = MakeManager({"OrvixEngine.dll", "Broken.dll"});
    AssemblyReloadRecord record;
    orvix::test::EngineMessageCapture messages;
    const auto result = manager.BeginReloadAssembly(record);
    GetBootConfig().Clear();
    EXPECT_TRUE(Contains(messages, "Failed loading assembly Managed/Broken.dll\n")) << Console(messages);
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0].text;
    EXPECT_NE(result, kAssemblyReloadEngineFailed) << "the load counts as successful";
}

TEST_F(MonoManagerProcessTest, ACorruptEngineAssemblyEndsTheReloadWithTwo)
{
    MonoManager& manager = MakeManager({"OrvixEngine.dll", "Broken.dll"});
    AssemblyReloadRecord record;
    orvix::test::EngineMessageCapture messages;
    EXPECT_EQ(manager.BeginReloadAssembly(record), kAssemblyReloadEngineFailed);
    EXPECT_EQ(messages.CountStartingWith("Loading script assembly \"Managed/Broken.dll\" failed!"), 1);
    EXPECT_EQ(manager.GetLoadedImage(0), nullptr);

    MonoManager& again = MakeManager({"OrvixEngine.dll", "Broken.dll"});
    orvix::test::EngineMessageCapture later;
    again.AwakeAfterLoad(0);
    EXPECT_EQ(Console(later).find("- Completed reload"), std::string::npos) << Console(later);
    EXPECT_EQ(again.GetLoadedImage(48), nullptr);
}

TEST_F(MonoManagerProcessTest, ASecondReloadSaysItMayNotBeCalledTwice)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(messages.CountStartingWith("Reload Assembly may not be called multiple times in the player"), 1);
    EXPECT_NE(manager.GetLoadedImage(48), nullptr);
}

TEST_F(MonoManagerProcessTest, TheSearchOverrideFolderIsSearchedFirst)
{
    static const char* const commandLine[] = {"test", "-overrideMonoSearchPath", kOverride.c_str()};
    SetupCommandLine(3, commandLine);
    const EngineString config((kData + "/MonoBleedingEdge/etc").c_str());
    SetScriptingSearchPaths({EngineString(kOverride.c_str()), EngineString((kData + "/Managed").c_str())}, config);
    MonoManager& manager = MakeStandardManager({"Missing.dll"});
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    const std::string overridden = manager.GetAssemblyPath(0).c_str();
    const std::string fallback = manager.GetAssemblyPath(49).c_str();
    SetupCommandLine(1, kCommandLine);
    SetScriptingSearchPaths({EngineString((kData + "/Managed").c_str())}, config);

    EXPECT_TRUE(Contains(messages, "Found Assembly:" + kOverride + "/OrvixEngine.dll\n")) << Console(messages);
    EXPECT_TRUE(Contains(messages, "Found Assembly:" + kData + "/Managed/GameScripts.dll\n")) << Console(messages);
    EXPECT_EQ(overridden, kOverride + "/OrvixEngine.dll");
    EXPECT_EQ(fallback, "Managed/Missing.dll");
    EXPECT_NE(manager.GetLoadedImage(0), nullptr);
    EXPECT_EQ(manager.GetLoadedImage(49), nullptr);
}

TEST_F(MonoManagerProcessTest, FindClassAnswersByAssemblyFileName)
{
    MonoManager& loaded = MakeStandardManager();
    loaded.AwakeAfterLoad(0);
    struct Case
    {
        const char* className;
        const char* nameSpace;
        const char* assembly;
        bool found;
    };
    const Case cases[] = {
        {"ModuleOnly", "OrvixEngine", "OrvixEngine.dll", true},
        {"OrvixException", "OrvixEngine", "OrvixEngine.dll", true},
        {"ClassLibraryInitializer", "OrvixEngine", "OrvixEngine.dll", true},
        {"OrvixException", "OrvixEngine", "OrvixEngine.CoreModule.dll", true},
        // Only assembly 0's name reaches the other engine assemblies.
        {"ModuleOnly", "OrvixEngine", "OrvixEngine.CoreModule.dll", false},
        {"OrvixException", "OrvixEngine", "OrvixTestModule.dll", false},
        {"GameScript", "Game", "GameScripts.dll", true},
        {"Object", "System", "mscorlib.dll", true},
        {"GameScript", "Game", "Unused47.dll", false},
        {"Nope", "Game", "GameScripts.dll", false},
        {"Object", "System", "Nope.dll", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loaded.FindClass(EngineString(c.className), EngineString(c.nameSpace), EngineString(c.assembly)) !=
                      nullptr,
                  c.found)
            << c.className << " " << c.assembly;

    // A name outside the list is asked of the runtime, "dll" stripped; a
    // listed name whose slot is empty finds nothing.
    MonoManager& other = world.NewManager();
    other.m_AssemblyNames.push_back(EngineString("OrvixEngine.dll"));
    EXPECT_NE(other.FindClass(EngineString("GameScript"), EngineString("Game"), EngineString("GameScripts.dll")),
              nullptr);
    EXPECT_NE(other.FindClass(EngineString("GameScript"), EngineString("Game"), EngineString("GameScripts")), nullptr);
    EXPECT_EQ(other.FindClass(EngineString("OrvixException"), EngineString("OrvixEngine"),
                              EngineString("OrvixEngine.dll")),
              nullptr);
}
} // namespace

namespace
{
MonoClass* FirstNested(MonoClass* klass)
{
    void* iterator = nullptr;
    return klass != nullptr ? GetMonoApi().mono_class_get_nested_types(klass, &iterator) : nullptr;
}

TEST_F(MonoManagerProcessTest, NestedClassNamesJoinTheirEnclosingClassesWithSlashes)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoClass* outer = manager.FindClass(EngineString("Outer"), EngineString("Game"), EngineString("GameScripts.dll"));
    MonoClass* middle = FirstNested(outer);
    MonoClass* inner = FirstNested(middle);
    ASSERT_NE(inner, nullptr);
    const struct
    {
        MonoClass* klass;
        const char* name;
    } cases[] = {{outer, "Outer"}, {middle, "Outer/Middle"}, {inner, "Outer/Middle/Inner"}};
    for (const auto& c : cases)
    {
        EngineString text("x:");
        BuildNestedClassName(c.klass, text);
        EXPECT_EQ(std::string(text.c_str()), std::string("x:") + c.name);
    }
}

TEST_F(MonoManagerProcessTest, LoadedAssemblyLookupsSearchTheCoreLibraryThenEachAssembly)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    EXPECT_NE(FindClassInLoadedImages("System", "Object"), nullptr);
    EXPECT_NE(FindClassInLoadedImages("Game", "Derived"), nullptr);
    EXPECT_NE(FindClassInLoadedImages("OrvixEngine", "ModuleOnly"), nullptr);
    EXPECT_EQ(FindClassInLoadedImages("Game", "Nope"), nullptr);

    MonoMethod* inherited = FindMethodInLoadedAssemblies("Game", "Derived", "Update");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited, FindMethodInLoadedAssemblies("Game", "Base", "Update"));
    EXPECT_EQ(FindMethodInLoadedAssemblies("Game", "Derived", "Nope"), nullptr);
    EXPECT_EQ(FindMethodInLoadedAssemblies("Game", "Nope", "Update"), nullptr);
    EXPECT_NE(FindMethodInEngineNamespaces("ClassLibraryInitializer", "Init"), nullptr);
    EXPECT_EQ(FindMethodInEngineNamespaces("Derived", "Update"), nullptr);
}

TEST_F(MonoManagerProcessTest, AnEngineClassMissReportsUnlessQuiet)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    orvix::test::EngineMessageCapture messages;
    EXPECT_NE(manager.GetEngineClass("OrvixException", false), nullptr);
    EXPECT_EQ(manager.GetEngineClass("ClassLibraryInitializer", true), nullptr);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(manager.GetEngineClass("GameScript", "Game", false), nullptr);
    EXPECT_EQ(messages.CountStartingWith(
                  "Mono Class GameScript couldn't be found! This might lead to random crashes later on!"),
              1);
}

TEST_F(MonoManagerProcessTest, AStaticManagedCallByNameReachesTheClassOfItsAssembly)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    const int before = InitCount(manager.GetLoadedImage(1));
    ManagedCall call;
    call.InitForStaticMethod("OrvixEngine.dll", "OrvixEngine", "ClassLibraryInitializer", "Init");
    call.Invoke();
    EXPECT_EQ(InitCount(manager.GetLoadedImage(1)), before + 1);
    EXPECT_TRUE(HasManagedStaticMethod("OrvixEngine.dll", "OrvixEngine", "ClassLibraryInitializer", "Init"));
    EXPECT_FALSE(HasManagedStaticMethod("OrvixEngine.dll", "OrvixEngine", "ClassLibraryInitializer", "Nope"));
    EXPECT_FALSE(HasManagedStaticMethod("Nope.dll", "OrvixEngine", "ClassLibraryInitializer", "Init"));
}
} // namespace

namespace
{
TEST_F(MonoManagerProcessTest, ASlashedNameFindsTheNestedClass)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoClass* shell = FindManagedClass("GameScripts.dll", "Game", "Shell");
    ASSERT_NE(shell, nullptr);
    MonoClass* inner = FindManagedClass("GameScripts.dll", "Game", "Shell/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(GetMonoApi().mono_class_get_name(inner), "Inner");
    EXPECT_EQ(FindManagedClass("GameScripts.dll", "Game", "Shell/"), shell);
    EXPECT_EQ(FindManagedClass("GameScripts.dll", "Game", "Outer/Middle/Inner"),
              FirstNested(FirstNested(FindManagedClass("GameScripts.dll", "Game", "Outer"))));
    EXPECT_EQ(FindManagedClass("GameScripts.dll", "Game", "Shell/Nope"), nullptr);
    EXPECT_EQ(FindManagedClass("GameScripts.dll", "Game", "Nope/Inner"), nullptr);
    EXPECT_EQ(FindManagedClass("GameScripts.dll", "Game", "Shell/Inne"), nullptr);

    EXPECT_EQ(FindManagedMethodQuiet("GameScripts.dll", "Game", "Derived", "Update"),
              FindMethodInLoadedAssemblies("Game", "Base", "Update"));
    EXPECT_NE(FindCorlibMethod("System", "IDisposable", "Dispose"), nullptr);
    orvix::test::EngineMessageCapture messages;
    EXPECT_EQ(FindCorlibMethod("System", "Object", "Nope"), nullptr);
    EXPECT_EQ(messages.CountStartingWith("Unable to find method Nope in corlib System.Object"), 1);
}

int g_Refills = 0;
int g_Clears = 0;
void CountRefill()
{
    ++g_Refills;
}
void CountClear()
{
    ++g_Clears;
}

TEST_F(MonoManagerProcessTest, TheReloadClearsThenRefillsTheClassCaches)
{
    RegisterManagedClassCacheCallbacks(&CountRefill, &CountClear);
    MonoManager& manager = MakeStandardManager();
    g_Refills = g_Clears = 0;
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(g_Clears, 1);
    EXPECT_EQ(g_Refills, 1);
    // A failed engine load clears and does not refill.
    MonoManager& broken = MakeManager({"OrvixEngine.dll", "Broken.dll"});
    g_Refills = g_Clears = 0;
    broken.AwakeAfterLoad(0);
    EXPECT_EQ(g_Clears, 1);
    EXPECT_EQ(g_Refills, 0);
}
} // namespace

namespace
{
TEST_F(MonoManagerProcessTest, TheMethodQueryFollowsCountAndOptions)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoClass* derived = FindManagedClass("GameScripts.dll", "Game", "Derived");
    MonoClass* methods = FindManagedClass("GameScripts.dll", "Game", "Methods");
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(methods, nullptr);
    MonoApiTable& mono = GetMonoApi();
    MonoMethod* inherited = QueryManagedMethod(derived, "Update", -1, 0);
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(QueryManagedMethod(derived, "Update", -1, kManagedMethodThisClassOnly), nullptr);

    struct Case
    {
        const char* name;
        int32_t count;
        int32_t options;
        bool found;
    };
    const Case cases[] = {
        {"Shared", -1, kManagedMethodStaticOnly, true},
        {"Shared", -1, kManagedMethodInstanceOnly, false},
        {"Own", -1, kManagedMethodInstanceOnly, true},
        {"Own", -1, kManagedMethodStaticOnly, false},
        {"Shared", -1, kManagedMethodStaticOnly | kManagedMethodInstanceOnly, false},
        {"Own", -1, kManagedMethodStaticOnly | kManagedMethodInstanceOnly, false},
        {"Own", -1, kManagedMethodWithoutParameters, true},
        {"Pair", -1, kManagedMethodWithoutParameters, false},
        {"Pair", 2, 0, true},
        {"Pair", 2, kManagedMethodWithoutParameters, false},
        {"Pair", 1, 0, false},
        {"Nope", -1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryManagedMethod(methods, c.name, c.count, c.options) != nullptr, c.found)
            << c.name << " " << c.count << " " << c.options;
    EXPECT_EQ(QueryManagedMethod(methods, nullptr, -1, 0), nullptr);

    // The generic M<U>() comes first and is passed over for M().
    MonoMethod* plain = QueryManagedMethodByCount(methods, "M", -1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(mono.orvix_mono_method_is_generic(plain), 0);
    EXPECT_EQ(QueryManagedMethodByCount(methods, "M", 0), plain);
}
} // namespace

namespace
{
std::string RowName(int position)
{
    const CoreManagedClassRow& row = GetCoreManagedClassRow(position);
    return std::string(row.nameSpace) + "." + row.className + (row.methodName != nullptr ? "::" : "") +
           (row.methodName != nullptr ? row.methodName : "");
}

TEST_F(MonoManagerProcessTest, TheReloadFillsTheCoreTableFromTheCoreModule)
{
    MonoManager& manager = MakeStandardManager();
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front().text;
    const CoreManagedClasses& table = GetCoreManagedClasses();
    for (int position : {10, 135, 136, 137, 149, 150, 154, 156})
        EXPECT_NE(GetCoreManagedClassEntry(table, position), nullptr) << RowName(position);
    // The core module has every class and method the table names.
    for (int position = 0; position < kCoreManagedClassCount; ++position)
        EXPECT_NE(GetCoreManagedClassEntry(table, position), nullptr) << RowName(position);
    MonoApiTable& mono = GetMonoApi();
    EXPECT_STREQ(mono.mono_class_get_name(reinterpret_cast<MonoClass*>(table.exposedReference)), "ExposedReference`1");
    EXPECT_EQ(mono.mono_class_get_image(reinterpret_cast<MonoClass*>(table.objectClass)), manager.GetLoadedImage(1));
    EXPECT_STREQ(mono.mono_method_get_name(reinterpret_cast<MonoMethod*>(table.sceneManagerInternalSceneLoaded)),
                 "Internal_SceneLoaded");

    // The standard classes follow, the Byte class among them.
    const StandardManagedClasses& standard = GetStandardManagedClasses();
    EXPECT_EQ(reinterpret_cast<MonoImage*>(standard.engineModuleImage), manager.GetLoadedImage(1));
    EXPECT_EQ(reinterpret_cast<MonoClass*>(standard.byteClass), mono.mono_get_byte_class());
    EXPECT_EQ(reinterpret_cast<MonoClass*>(standard.singleArrayClass),
              mono.mono_array_class_get(mono.mono_get_single_class(), 1));
    EXPECT_NE(standard.disposableDispose, nullptr);
}

TEST_F(MonoManagerProcessTest, WithoutTheCoreModuleEveryEntryIsNullAndOnlyTheLoggedCodesReport)
{
    MonoManager& manager = MakeStandardManager();
    SetCurrentDirectory(EngineString(kNoCore.c_str()));
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    SetCurrentDirectory(EngineString(kData.c_str()));
    EXPECT_NE(manager.GetLoadedImage(0), nullptr);
    EXPECT_EQ(manager.GetLoadedImage(1), nullptr);

    const CoreManagedClasses& table = GetCoreManagedClasses();
    for (int position = 0; position < kCoreManagedClassCount; ++position)
        EXPECT_EQ(GetCoreManagedClassEntry(table, position), nullptr) << RowName(position);
    EXPECT_EQ(messages.CountStartingWith("Unable to find type [OrvixEngine.CoreModule.dll]"), 45);
    EXPECT_EQ(messages.CountStartingWith("Unable to find method "), 51);
    int methodsOfTheCoreModule = 0;
    for (const orvix::test::CapturedMessage& message : messages.Messages())
        methodsOfTheCoreModule += message.text.find(" in [OrvixEngine.CoreModule.dll]") != std::string::npos;
    EXPECT_EQ(methodsOfTheCoreModule, 51);
    // Silent entries and the names of the class entries stay out of the log.
    EXPECT_EQ(messages.CountStartingWith("Unable to find type [OrvixEngine.CoreModule.dll]OrvixEngine.Color"), 0);
    EXPECT_EQ(messages.CountStartingWith(
                  "Unable to find method AppendDiagnosticSwitchToList in [OrvixEngine.CoreModule.dll]"),
              0);
    EXPECT_EQ(messages.CountStartingWith("Unable to find type [OrvixEngine.CoreModule.dll]OrvixEngine.Object"), 1);
}

TEST_F(MonoManagerProcessTest, EachFillFreesThePreviousTable)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    FillCoreManagedClasses();
    AllocatorInterface* allocator = GetMemoryManager().GetAllocator(kMemScriptManager);
    const int32_t before = allocator->GetAllocationCount();
    for (int i = 0; i < 8; ++i)
        FillCoreManagedClasses();
    EXPECT_EQ(allocator->GetAllocationCount(), before);
    EXPECT_NE(GetCoreManagedClasses().sceneManagerInternalSceneUnloaded, nullptr);
}

MonoClass* CoreClass(const char* nameSpace, const char* name)
{
    return FindManagedClass("OrvixEngine.CoreModule.dll", nameSpace, name);
}

std::string StaticString(MonoClass* klass, const char* field)
{
    MonoApiTable& mono = GetMonoApi();
    MonoString* value = nullptr;
    mono.mono_field_static_get_value(mono.mono_class_vtable(mono.mono_domain_get(), klass),
                                     mono.mono_class_get_field_from_name(klass, field), &value);
    return value != nullptr ? EngineStringFromManagedObject(reinterpret_cast<MonoObject*>(value)).c_str() : "<null>";
}

MonoClass* CurrentSynchronizationContextClass()
{
    MonoApiTable& mono = GetMonoApi();
    MonoClass* context = mono.mono_class_from_name(mono.mono_get_corlib(), "System.Threading", "SynchronizationContext");
    MonoMethod* current = mono.mono_class_get_method_from_name(context, "get_Current", 0);
    MonoObject* exception = nullptr;
    MonoObject* result = mono.mono_runtime_invoke(current, nullptr, nullptr, &exception);
    return result != nullptr ? mono.mono_object_get_class(result) : nullptr;
}

TEST_F(MonoManagerProcessTest, TheReloadHandsTheDataFolderToStackTracesAndStartsTheSynchronizationContext)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoClass* utility = CoreClass("OrvixEngine", "StackTraceUtility");
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(StaticString(utility, "s_ProjectFolder"), std::string(GetCurrentDirectory().c_str()) + "/");
    EXPECT_EQ(CurrentSynchronizationContextClass(), CoreClass("OrvixEngine", "OrvixSynchronizationContext"));
}

TEST_F(MonoManagerProcessTest, AnInvokerWithASlotKeepsTheExceptionAndLogsNothing)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoApiTable& mono = GetMonoApi();
    MonoClass* stream = mono.mono_class_from_name(mono.mono_get_corlib(), "System.IO", "MemoryStream");
    int64_t length = -1;
    {
        ScriptingException* exception = reinterpret_cast<ScriptingException*>(1);
        orvix::test::EngineMessageCapture messages;
        CoreInvoker::ManagedStreamHelpersManagedStreamLength(nullptr, &length, &exception);
        EXPECT_NE(exception, nullptr);
        EXPECT_NE(exception, reinterpret_cast<ScriptingException*>(1));
        EXPECT_TRUE(messages.Messages().empty());
    }
    MonoObject* memory = mono.mono_object_new(mono.mono_domain_get(), stream);
    mono.mono_runtime_object_init(memory);
    ScriptingException* exception = nullptr;
    CoreInvoker::ManagedStreamHelpersManagedStreamLength(reinterpret_cast<ManagedObjectRef>(memory), &length, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(length, 0);
    // Results come back converted.
    EXPECT_STREQ(CoreInvoker::StackTraceUtilityPostprocessStacktrace(EngineString("at A in B"), true).c_str(), "at A in B");
    EXPECT_FALSE(CoreInvoker::SpriteAtlasManagerRequestAtlas(EngineString("atlas")));
}

// Engine classes of the test: two bound to the same managed class, one whose
// module has no class of its name, one whose class is not an engine object.
TypeRecord s_Behaviour = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Widget = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Curve = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_CameraA = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_CameraB = ORVIX_UNREGISTERED_TYPE_RECORD;

void RegisterBoundTypes()
{
    RegisterAbstractCoreClass(s_Behaviour, "Behaviour", 9401, Object::GetClassType(), 64);
    RegisterAbstractCoreClass(s_Widget, "Widget", 9402, &s_Behaviour, 64);
    RegisterAbstractCoreClass(s_Curve, "AnimationCurve", 9403, Object::GetClassType(), 64);
    RegisterAbstractCoreClass(s_CameraA, "Camera", 9404, &s_Behaviour, 64);
    RegisterAbstractCoreClass(s_CameraB, "Camera", 9405, &s_Behaviour, 64);
}

TEST_F(MonoManagerProcessTest, EngineTypesBindToTheirOwnOrTheirBasesManagedClass)
{
    orvix::test::MonoManagerWorld typed(&RegisterBoundTypes);
    MonoManager& manager = typed.NewManager();
    for (const char* name : {"OrvixEngine.dll", "OrvixEngine.CoreModule.dll"})
    {
        manager.m_AssemblyNames.push_back(EngineString(name));
        manager.m_AssemblyTypes.push_back(0);
    }
    manager.AwakeAfterLoad(0);
    MonoClass* object = CoreClass("OrvixEngine", "Object");
    MonoClass* behaviour = CoreClass("OrvixEngine", "Behaviour");
    MonoClass* camera = CoreClass("OrvixEngine", "Camera");
    MonoClass* curve = CoreClass("OrvixEngine", "AnimationCurve");
    ASSERT_NE(behaviour, nullptr);

    EXPECT_EQ(manager.GetManagedClassForTypeIndex(Object::GetClassType()->typeIndex), object);
    EXPECT_EQ(manager.GetManagedClassForTypeIndex(s_Behaviour.typeIndex), behaviour);
    EXPECT_EQ(manager.GetManagedClassForTypeIndex(s_Widget.typeIndex), behaviour) << "the base's class";
    EXPECT_EQ(manager.GetManagedClassForTypeIndex(s_Curve.typeIndex), object) << "not an engine object's class";
    EXPECT_EQ(manager.GetTypeForManagedClass(curve), nullptr);
    EXPECT_EQ(manager.GetTypeForManagedClass(behaviour), &s_Behaviour);
    EXPECT_EQ(manager.GetTypeForManagedClass(object), Object::GetClassType());
    const TypeRecord* lower = s_CameraA.typeIndex < s_CameraB.typeIndex ? &s_CameraA : &s_CameraB;
    EXPECT_EQ(manager.GetTypeForManagedClass(camera), lower);
    MonoApiTable& mono = GetMonoApi();
    EXPECT_EQ(mono.mono_class_get_userdata(behaviour), &s_Behaviour);

    MonoClass* boolean = mono.mono_get_boolean_class();
    EXPECT_EQ(manager.GetTypeForManagedClass(boolean), &GetNonObjectTypeRecord(kNonObjectBool));
    EXPECT_EQ(GetManagedClassForType(&s_Widget), behaviour);
    EXPECT_EQ(GetManagedClassForType(&GetNonObjectTypeRecord(kNonObjectInt)), mono.mono_get_int32_class());
    EXPECT_EQ(GetManagedClassForType(&GetNonObjectTypeRecord(kNonObjectCollision)), nullptr);
    EXPECT_EQ(GetTypeForClass(mono.mono_get_double_class()), &GetDoubleValueTypeRecord());
    EXPECT_EQ(GetTypeForClass(camera), lower);
    EXPECT_EQ(GetTypeForClass(mono.mono_get_string_class()), nullptr);

    EXPECT_EQ(manager.GetAssemblyKind(-1), 2);
    EXPECT_EQ(manager.GetAssemblyKind(48), 2);
    EXPECT_STREQ(manager.GetAssemblyName(1).c_str(), "OrvixEngine.CoreModule.dll");
    EXPECT_STREQ(manager.GetAssemblyName(2).c_str(), "");
    EXPECT_STREQ(manager.GetAssemblyName(-1).c_str(), "");
}
} // namespace

namespace
{
// The player's road: the manager is written into a serialized file by the
// project's writer, read back through the persistent store, and its awake
// after loading runs the reload.
TEST_F(MonoManagerProcessTest, AManagerReadFromASerializedFileReloadsOnItsAwake)
{
    MonoManager& written = MakeStandardManager();
    FixtureFile file;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    FixtureTypeEntry type;
    type.classID = 116;
    file.types = {type};
    FixtureObjectEntry object;
    object.localIdentifier = 1;
    object.typeKey = 0;
    object.data = WriteObjectData(written);
    file.objects = {object};
    const std::string path = kData + "/globalgamemanagers." + std::to_string(getpid());
    ASSERT_TRUE(WriteFixtureToDisk(path, WriteSerializedFixture(file)));

    CreatePersistentStore();
    orvix::test::EngineMessageCapture messages;
    const InstanceID id = GetPersistentStore()->GetInstanceIDOfPathID(EngineString(path.c_str()), 1);
    Object* loaded = GetPersistentStore()->LoadObject(id);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsDerivedFrom(MonoManager::GetClassType()));
    MonoManager& manager = *static_cast<MonoManager*>(loaded);
    EXPECT_EQ(GetMonoManager(), &manager);
    EXPECT_EQ(Console(messages).find("Begin MonoManager ReloadAssembly\n"), 0u) << Console(messages);
    EXPECT_NE(Console(messages).find("- Completed reload, in "), std::string::npos) << Console(messages);
    for (int32_t n : {0, 1, 2, 48})
        EXPECT_NE(manager.GetLoadedImage(n), nullptr) << n;
    EXPECT_NE(GetCoreManagedClasses().stackTraceUtilitySetProjectFolder, nullptr);
    EXPECT_NE(manager.GetManagedClassForTypeIndex(MonoManager::GetClassType()->typeIndex), nullptr)
        << "a manager's own engine type falls back to the managed Object class";
    DestroySingleObject(loaded);
    DestroyPersistentStore();
    std::filesystem::remove(path);
}
} // namespace

namespace
{
TEST_F(MonoManagerProcessTest, BundleStreamByteArraysAreArraysOfTheStandardByteClass)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    ManagedArrayRef array = GetDefaultManagedStreamCalls().NewByteArray(5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(GetManagedArrayLength(array), 5);
    MonoApiTable& mono = GetMonoApi();
    EXPECT_EQ(mono.mono_object_get_class(reinterpret_cast<MonoObject*>(array)),
              mono.mono_array_class_get(mono.mono_get_byte_class(), 1));
}
} // namespace

namespace
{
TEST_F(MonoManagerProcessTest, HierarchyLookupsStopWhereTheyAreTold)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    auto game = [](const char* name) { return FindManagedClass("GameScripts.dll", "Game", name); };
    MonoClass* stop = game("GraphStop");
    MonoClass* start = game("GraphStart");
    MonoClass* own = game("GraphOwn");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(FindManagedMethodInHierarchy("OnGraphStart", start, stop), nullptr) << "the stop class is not searched";
    EXPECT_NE(FindManagedMethodInHierarchy("OnGraphStart", own, stop), nullptr);
    EXPECT_NE(FindManagedMethodInHierarchy("OnGraphStart", stop, stop), nullptr) << "the start is always searched";
    EXPECT_NE(FindManagedMethodInHierarchy("OnGraphStart", start, nullptr), nullptr);

    MonoApiTable& mono = GetMonoApi();
    MonoClass* closed = game("Closed");
    MonoClass* holderOfInt = mono.mono_class_get_parent(closed);
    EXPECT_EQ(NearestNonGenericAncestor(closed, nullptr), closed);
    EXPECT_EQ(NearestNonGenericAncestor(holderOfInt, nullptr), game("Base"));
    EXPECT_EQ(NearestNonGenericAncestor(holderOfInt, holderOfInt), holderOfInt);

    MonoClass* dictionary = mono.mono_class_from_name(mono.mono_get_corlib(), "System.Collections.Generic", "Dictionary`2");
    EXPECT_TRUE(IsGenericDictionaryClass(dictionary));
    EXPECT_FALSE(IsGenericDictionaryClass(game("Dictionary`2")));
    EXPECT_FALSE(IsGenericDictionaryClass(nullptr));

    MonoClass* derived = game("Derived");
    EXPECT_EQ(FindManagedMethodWithOptions(derived, "Update", kManagedMethodThisClassOnly), nullptr);
    EXPECT_NE(FindManagedMethodWithOptions(derived, "Update", kManagedMethodInstanceOnly), nullptr);
    EXPECT_NE(FindManagedMethodByNameWithOptions("GameScripts.dll", "Game", "Derived", "Update", 0), nullptr);
    EXPECT_NE(FindManagedMethodFlat("GameScripts.dll", "Game", "Derived", "Update"), nullptr);
    EXPECT_EQ(FindManagedMethodFlat("GameScripts.dll", "Game", "Derived", "Nope"), nullptr);
}

TEST_F(MonoManagerProcessTest, AttributeQueriesAskTheCoreModule)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoClass* script = FindManagedClass("GameScripts.dll", "Game", "Script");
    ASSERT_NE(script, nullptr);
    orvix::test::EngineMessageCapture messages;
    EXPECT_EQ(GetParentTypeDisallowingMultipleInclusion(script), nullptr);
    EXPECT_EQ(GetRequiredComponents(script), nullptr);
    EXPECT_EQ(GetDefaultExecutionOrderFor(script), -7);
    EXPECT_EQ(GetDefaultExecutionOrderFor(FindManagedClass("GameScripts.dll", "Game", "LaterScript")), -7)
        << "inherited";
    EXPECT_EQ(GetDefaultExecutionOrderFor(FindManagedClass("GameScripts.dll", "Game", "Base")), 0);
    EXPECT_EQ(GetDefaultExecutionOrderFor(nullptr), 0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(MonoManagerProcessTest, ADefaultOrderQueryThatRaisesIsLoggedAndGivesZero)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    orvix::test::EngineMessageCapture messages;
    // The managed attribute lookup refuses a missing type.
    EXPECT_EQ(CoreInvoker::AttributeHelperEngineGetDefaultExecutionOrderFor(nullptr), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("ArgumentNullException"), std::string::npos)
        << messages.Messages()[0].text;
}
} // namespace

namespace
{
TypeRecord s_ScriptAsset = ORVIX_UNREGISTERED_TYPE_RECORD;

class ScriptAsset : public Object
{
public:
    ScriptAsset(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    const TypeRecord* GetType() const override { return &s_ScriptAsset; }
};

void RegisterScriptAsset()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Object::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<ScriptAsset>;
    descriptor.init.className = "MonoScript";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = 9410;
    descriptor.init.size = static_cast<int32_t>(sizeof(ScriptAsset));
    descriptor.type = &s_ScriptAsset;
    RegisterType(descriptor);
}

TEST_F(MonoManagerProcessTest, ScriptAssetsAliveAtTheReloadAreReportedOnce)
{
    orvix::test::MonoManagerWorld typed(&RegisterScriptAsset);
    Object* first = ProduceObject(&s_ScriptAsset, &s_ScriptAsset, 0, kMemBaseObject, kObjectCreateNormal);
    Object* second = ProduceObject(&s_ScriptAsset, &s_ScriptAsset, 0, kMemBaseObject, kObjectCreateNormal);
    MonoManager& manager = typed.NewManager();
    manager.m_AssemblyNames.push_back(EngineString("OrvixEngine.dll"));
    orvix::test::EngineMessageCapture messages;
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(messages.CountStartingWith("Instances of MonoBehaviour or MonoScript found during assembly reload."), 1);
    DestroySingleObject(first);
    DestroySingleObject(second);
}

TEST_F(MonoManagerProcessTest, TheReloadDropsEveryManagedWrapper)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    MonoApiTable& mono = GetMonoApi();
    MonoObject* wrapper = mono.mono_object_new(mono.mono_domain_get(), CoreClass("OrvixEngine", "Object"));
    ASSERT_NE(wrapper, nullptr);
    auto* scripting = reinterpret_cast<ScriptingWrapper*>(wrapper);
    scripting->cachedNativePointer = &manager;
    manager.SetManagedWrapper(scripting);
    ASSERT_NE(manager.GetManagedHandle().handle, -1);
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(manager.GetManagedHandle().handle, -1);
    EXPECT_EQ(scripting->cachedNativePointer, nullptr);
}

TEST_F(MonoManagerProcessTest, AnInvokerWithoutASlotLogsTheException)
{
    MonoManager& manager = MakeStandardManager();
    manager.AwakeAfterLoad(0);
    int64_t length = -1;
    orvix::test::EngineMessageCapture messages;
    CoreInvoker::ManagedStreamHelpersManagedStreamLength(nullptr, &length);
    EXPECT_FALSE(messages.Messages().empty());
    EXPECT_EQ(length, -1);
}

TEST_F(MonoManagerProcessTest, TheTableIsKeptAndItsPairRegisteredOnce)
{
    const uint32_t refills = GetClassCacheRefillList().Count();
    const uint32_t clears = GetClassCacheClearList().Count();
    const CoreManagedClasses& table = GetCoreManagedClasses();
    EXPECT_EQ(&GetCoreManagedClasses(), &table);
    InstallCoreManagedClassTable();
    EXPECT_EQ(GetClassCacheRefillList().Count(), refills);
    EXPECT_EQ(GetClassCacheClearList().Count(), clears);
}
} // namespace
