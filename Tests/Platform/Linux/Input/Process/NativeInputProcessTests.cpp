// The native input system over the real runtime: the managed input module is
// a test assembly in the data folder, found by the manager's lookup as the
// player finds it, and called through the managed method cache.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Linux/Input/NativeInputSystem.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Runtime/Mono/RealRuntimeStart.h"
#include "Tests/Runtime/Mono/ScriptingManagerFixture.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

// The runtime keeps its own allocations until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
const std::string kInputData = ORVIX_INPUT_DATA_FOLDER;

const orvix::test::RealRuntimeStart& StartedRuntime()
{
    static const orvix::test::RealRuntimeStart runtime = orvix::test::StartRealRuntimeInDataFolder(kInputData);
    return runtime;
}

class NativeInputProcessTest : public orvix::test::ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        ASSERT_TRUE(StartedRuntime().started) << StartedRuntime().log;
        m_Manager = orvix::test::ProduceScriptingManager("OrvixEngine.InputModule.dll");
        m_Manager->AwakeAfterLoad(0);
        ASSERT_NE(m_Manager->GetLoadedImage(MonoManager::kFirstGameAssembly), nullptr);
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        TakeLog();
    }
    void TearDown() override
    {
        DestroyNativeInputSystem();
        CreateNativeInputSystem();
        ObjectWorldTest::TearDown();
    }

    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        RegisterMonoManagerClass();
    }

    static std::string TakeLog()
    {
        ManagedCall call;
        call.InitForMethodByName("OrvixEngine.InputModule.dll", "OrvixEngineInternal.Input", "NativeInputSystem",
                                 "TakeLog");
        return call.InvokeReturningString().c_str();
    }

    MonoManager* m_Manager = nullptr;
};

TEST_F(NativeInputProcessTest, TheManagedModuleReceivesDevicesEventsAndUpdates)
{
    EXPECT_EQ(ReportNativeInputDevice(EngineString("{\"interface\":\"SDL\"}"), nullptr), 1);
    SetNativeInputHasDiscoveryCallback(true);
    QueueNativeValueEvent(kNativeEventKeyDown, 1, 0.25, 97);
    ReportNativeInputDeviceDisconnect(1, 1.0);
    SendNativeInputEvents();
    NotifyNativeInputUpdate(kNativeInputDynamicUpdate);
    EXPECT_EQ(TakeLog(), "device 1 {\"interface\":\"SDL\"};events 2 1262836036/24/1 1145325907/20/1;update 3;");
    SendNativeInputEvents();
    EXPECT_EQ(TakeLog(), "events 0 null;");
}
} // namespace
