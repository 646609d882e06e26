#include "Runtime/Mono/DebugBindings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/IMGUIModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/FakeManagedCalls.h"

namespace
{
using orvix::test::EngineMessageCapture;

std::vector<std::pair<std::string, const void*>>& Registered()
{
    static std::vector<std::pair<std::string, const void*>> calls;
    return calls;
}

void RecordInternalCall(const char* name, const void* function)
{
    Registered().emplace_back(name, function);
}

// A managed string laid out as the runtime lays it out.
struct ManagedText
{
    explicit ManagedText(const std::u16string& text)
    {
        storage.resize(sizeof(ScriptingString) + text.size() * 2);
        ScriptingString* s = Get();
        s->length = static_cast<int32_t>(text.size());
        std::memcpy(s->characters, text.data(), text.size() * 2);
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(storage.data()); }
    std::vector<uint8_t> storage;
};

struct NativeObject
{
    int32_t instanceID;
};

int32_t ReadInstanceID(const void* native)
{
    return static_cast<const NativeObject*>(native)->instanceID;
}

class DebugBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMainThreadID(pthread_self());
        SetNativeInstanceIDReader(&ReadInstanceID);
    }
    void TearDown() override { SetNativeInstanceIDReader(nullptr); }
};

TEST_F(DebugBindingsTest, RegistersThirteenNamesInOrder)
{
    Registered().clear();
    SetScriptingAddInternalCall(&RecordInternalCall);
    RegisterDebugBindings();
    SetScriptingAddInternalCall(nullptr);
    ASSERT_EQ(Registered().size(), 13u);
    EXPECT_EQ(Registered()[0].first, "OrvixEngine.DebugLogHandler::Internal_Log");
    EXPECT_EQ(Registered()[0].second, reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log));
    EXPECT_EQ(Registered()[8].first, "OrvixEngine.Debug::get_isDebugBuild");
    EXPECT_EQ(Registered()[8].second, reinterpret_cast<const void*>(&Debug_get_isDebugBuild));
    EXPECT_EQ(Registered()[12].first, "OrvixEngine.Debug::SetDiagnosticSwitch");
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Registered()[i].first, kDebugBindingNames[i]);
}

struct ModeCase
{
    int32_t type;
    LogModeFlags mode;
};

const ModeCase kModeCases[] = {{3, 0x4400}, {2, 0x4200}, {0, 0x4100}, {4, 0x24000}, {1, 0x204000}, {7, 0x204000}};

TEST_F(DebugBindingsTest, InternalLogModesFileAndLine)
{
    ManagedText text(u"h\u00e9llo");
    NativeObject native{42};
    ScriptingWrapper wrapper{{nullptr, nullptr}, &native};
    for (const ModeCase& c : kModeCases)
    {
        EngineMessageCapture log;
        DebugLogHandler_Internal_Log(c.type, text.Get(), &wrapper);
        ASSERT_EQ(log.Messages().size(), 1u) << c.type;
        const orvix::test::CapturedMessage& message = log.Messages()[0];
        EXPECT_EQ(message.mode, c.mode) << c.type;
        EXPECT_EQ(message.file, "DebugBindings.gen");
        EXPECT_EQ(message.line, 51);
        EXPECT_EQ(message.instanceID, 42);
        EXPECT_EQ(message.text.compare(0, 6, "h\xC3\xA9llo"), 0);
    }
}

TEST_F(DebugBindingsTest, DestroyedContextOrWorkerThreadGivesInstanceZero)
{
    ManagedText text(u"x");
    ScriptingWrapper destroyed{{nullptr, nullptr}, nullptr};
    NativeObject native{42};
    ScriptingWrapper alive{{nullptr, nullptr}, &native};
    EngineMessageCapture log;
    DebugLogHandler_Internal_Log(3, text.Get(), &destroyed);
    DebugLogHandler_Internal_Log(3, text.Get(), nullptr);
    std::thread worker([&] { DebugLogHandler_Internal_Log(3, text.Get(), &alive); });
    worker.join();
    ASSERT_EQ(log.Messages().size(), 3u);
    for (const orvix::test::CapturedMessage& message : log.Messages())
        EXPECT_EQ(message.instanceID, 0);
}

class FakeGui : public IMGUIModuleInterface
{
public:
    void ClearDeveloperConsole() override { ++clears; }
    void SetDeveloperConsoleVisible(bool value) override { visible = value; }
    bool IsDeveloperConsoleVisible() override { return visible; }
    int clears = 0;
    bool visible = false;
};

TEST_F(DebugBindingsTest, DeveloperConsoleGoesThroughTheGuiInterface)
{
    SetIMGUIInterface(nullptr);
    EXPECT_FALSE(Debug_get_developerConsoleVisible());
    Debug_ClearDeveloperConsole();
    Debug_set_developerConsoleVisible(1);
    FakeGui gui;
    SetIMGUIInterface(&gui);
    Debug_set_developerConsoleVisible(2);
    EXPECT_TRUE(gui.visible);
    EXPECT_TRUE(Debug_get_developerConsoleVisible());
    Debug_ClearDeveloperConsole();
    EXPECT_EQ(gui.clears, 1);
    Debug_set_developerConsoleVisible(0);
    EXPECT_FALSE(Debug_get_developerConsoleVisible());
    SetIMGUIInterface(nullptr);
}

TEST_F(DebugBindingsTest, IsDebugBuildFollowsTheBuildSettings)
{
    SetBuildSettingsInstance(nullptr);
    EXPECT_FALSE(Debug_get_isDebugBuild());
    BuildSettings settings;
    settings.isDebugBuild = true;
    SetBuildSettingsInstance(&settings);
    EXPECT_TRUE(Debug_get_isDebugBuild());
    settings.isDebugBuild = false;
    EXPECT_FALSE(Debug_get_isDebugBuild());
    SetBuildSettingsInstance(nullptr);
}

TEST_F(DebugBindingsTest, NoOpCallsDoNothing)
{
    EngineMessageCapture log;
    Debug_Break();
    Debug_DebugBreak();
    Debug_INTERNAL_CALL_DrawLine(nullptr, nullptr, nullptr, 0.0f, false);
    Debug_GetDiagnosticSwitches(nullptr);
    Debug_SetDiagnosticSwitch(nullptr, nullptr, false);
    EXPECT_EQ(Debug_GetDiagnosticSwitch(nullptr), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(DebugBindingsTest, LoggedExceptionsCarryTheExceptionMode)
{
    orvix::test::FakeManagedCalls calls;
    calls.onInvoke = [](const orvix::test::FakeManagedInvocation& call) {
        // The engine's extraction method fills its two out arguments.
        if (call.method != "ExtractStringFromExceptionInternal")
            return orvix::test::FakeManagedCalls::Answer{};
        *static_cast<ManagedStringRef*>(call.Reference(1)) = NewManagedString("NullReferenceException: gone");
        *static_cast<ManagedStringRef*>(call.Reference(2)) = NewManagedString("at Script.Run () (at Script.cs:12)");
        return orvix::test::FakeManagedCalls::Answer{};
    };
    orvix::test::FakeStackTraceTable table;
    NativeObject native{9};
    ScriptingWrapper wrapper{{nullptr, nullptr}, &native};
    EngineMessageCapture log;
    DebugLogHandler_Internal_LogException(nullptr, &wrapper);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].mode, 0x20100u);
    EXPECT_EQ(log.Messages()[0].instanceID, 9);
    EXPECT_EQ(log.CountStartingWith("NullReferenceException: gone"), 1);
}
} // namespace
