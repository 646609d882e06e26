#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Assets/AsyncRead/AsyncReadManager.h"
#include "Runtime/Core/BuildVersion.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/BackgroundJobQueue.h"
#include "Runtime/Threading/JobScheduler.h"
#include "Tests/Runtime/Objects/EngineLifecycle/EngineLifecycleTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
const char* Flag(bool value)
{
    return value ? "1" : "0";
}

void RecordModuleInitialize()
{
    Record("moduleInitialize");
}

void RecordGraphicsInitialized()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    Record(std::string("graphicsInitialized(flag=") + Flag(IsEngineGraphicsInitialized()) +
           ",clearRegistered=" + Flag(callbacks.reservedEngine.IndexOf(&ClearSceneRenderers) >= 0) + ")");
}

void DoNothing() {}

bool s_DeviceWorks = true;

size_t CountEntries(const EngineCallbacks::EventList& list, void (*callback)())
{
    // Removal closes gaps, so a copy tells how many entries hold the callback.
    EngineCallbacks::EventList copy = list;
    size_t count = 0;
    while (copy.Unregister(callback))
        ++count;
    return count;
}

class EngineInitializationTest : public EngineLifecycleWorld
{
protected:
    void TearDown() override
    {
        GetModuleCallbacks().initialize.Unregister(&RecordModuleInitialize);
        GetEngineCallbacks().graphicsInitialized.Unregister(&RecordGraphicsInitialized);
        EngineLifecycleWorld::TearDown();
    }

    // The part without graphics, with the record and the job system cleared.
    void InitializeWithoutGraphics()
    {
        ASSERT_TRUE(InitializeEngine());
        m_EngineStarted = true;
        DestroyJobSystem();
        CallRecord().clear();
    }
};
} // namespace

TEST_F(EngineInitializationTest, StartWithoutGraphicsRunsItsStepsInOrder)
{
    SetMainThreadID(0);
    DestroyAsyncReadManager();
    GetManagerContext().managerTypes[kTagManager] = nullptr;
    static char s_StaleManager;
    SetGameManagerByIndex(kAudioManager, reinterpret_cast<Object*>(&s_StaleManager));
    GetModuleCallbacks().initialize.Register(&RecordModuleInitialize);

    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createScriptExecutionOrderTable = [] {
        Record(std::string("createScriptOrderTable(numbered=") +
               Flag(GameObject::GetClassType()->typeIndex != kNoTypeIndex) + ")");
    };
    hooks.createManagedAttributeManager = [] {
        Record(std::string("createAttributeManager(asyncRead=") + Flag(GetAsyncReadManager() != nullptr) +
               ",messagesIndexed=" + Flag(kLayersChangedMessage.messageIndex >= 0) + ")");
    };
    hooks.createTemporaryRenderTexturePool = [] {
        Record(std::string("createTexturePool(asyncRead=") + Flag(GetAsyncReadManager() != nullptr) +
               ",messagesIndexed=" + Flag(kLayersChangedMessage.messageIndex >= 0) +
               ",managerTypes=" + Flag(GetManagerContext().managerTypes[kTagManager] == TagManager::GetClassType()) +
               ",slotsEmpty=" + Flag(GetGameManagerByIndex(kAudioManager) == nullptr) + ")");
    };

    EXPECT_TRUE(InitializeEngine());
    m_EngineStarted = true;

    const std::vector<std::string> expected = {
        "registerTypes(main=1,numbered=0)",
        "createScriptOrderTable(numbered=1)",
        "createAttributeManager(asyncRead=0,messagesIndexed=0)",
        "createTexturePool(asyncRead=1,messagesIndexed=1,managerTypes=1,slotsEmpty=1)",
        "moduleInitialize",
        "createScreenManager",
        "enumerateDisplays",
        "initializeInput",
        "classInit:9200",
        "classInit:9201",
        "installPlayerLoop",
    };
    EXPECT_EQ(CallRecord(), expected);
    EXPECT_TRUE(IsMainThread());
}

TEST_F(EngineInitializationTest, GraphicsStartRunsItsStepsInOrder)
{
    InitializeWithoutGraphics();
    NewManager("settings", kGraphicsSettingsManager);
    GetEngineCallbacks().graphicsInitialized.Register(&RecordGraphicsInitialized);
    SetBatchMode(false);

    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.createGfxDevice = [] {
        Record(std::string("createDevice(batch=") + Flag(IsBatchMode()) + ")");
        return true;
    };
    hooks.createNullDeviceInterface = [] {
        Record(std::string("createNullDeviceInterface(jobs=") + Flag(GetJobScheduler() != nullptr) + ")");
    };
    hooks.initializeGlobalMaximumShaderLOD = [] {
        Record(std::string("shaderMaximumLOD(jobs=") + Flag(GetJobScheduler() != nullptr) + ")");
    };
    hooks.createGlobalShaderPropertySheet = [] {
        Record(std::string("createShaderPropertySheet(tables=") +
               Flag(GetMessageHandlerRegistry().GetMessageCount() != 0) +
               ",builtins=" + Flag(AreBuiltinResourcesInitialized()) + ")");
    };
    hooks.createBuiltinMeshGPUData = [] {
        Record(std::string("createMeshGPUData(tables=") + Flag(GetMessageHandlerRegistry().GetMessageCount() != 0) +
               ",builtins=" + Flag(AreBuiltinResourcesInitialized()) + ")");
    };

    EXPECT_TRUE(InitializeEngineGraphics(true));
    SetBatchMode(false);

    const std::vector<std::string> expected = {
        "createDevice(batch=1)",
        "createDeviceHelper",
        "createNullDeviceInterface(jobs=0)",
        "shaderMaximumLOD(jobs=1)",
        "createShaderPropertySheet(tables=0,builtins=0)",
        "classPostInit:9200",
        "classPostInit:9201",
        "createMeshGPUData(tables=1,builtins=1)",
        "loadErrorShader",
        "applyTierSettings:RecordingManager",
        "graphicsInitialized(flag=1,clearRegistered=1)",
    };
    EXPECT_EQ(CallRecord(), expected);
}

TEST_F(EngineInitializationTest, SecondGraphicsStartReturnsAtOnceWithoutTheVersionLine)
{
    InitializeWithoutGraphics();
    {
        LogCapture log;
        EXPECT_TRUE(InitializeEngineGraphics(false));
        EXPECT_EQ(log.Text(), std::string("Initialize engine version: ") + GetEngineVersionString() + "\n");
    }
    CallRecord().clear();
    LogCapture log;
    EXPECT_TRUE(InitializeEngineGraphics(false));
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(CallRecord().empty());
}

TEST_F(EngineInitializationTest, FailedDeviceStopsAfterItAndALaterCallTriesAgain)
{
    InitializeWithoutGraphics();
    GetEngineLifecycleHooks().createGfxDevice = [] {
        Record("createDevice");
        return s_DeviceWorks;
    };

    s_DeviceWorks = false;
    LogCapture log;
    EXPECT_FALSE(InitializeEngineGraphics(false));
    EXPECT_EQ(CallRecord(), std::vector<std::string>{"createDevice"});
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_LT(GetEngineCallbacks().reservedEngine.IndexOf(&ClearSceneRenderers), 0);

    s_DeviceWorks = true;
    CallRecord().clear();
    EXPECT_TRUE(InitializeEngineGraphics(false));
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_FALSE(CallRecord().empty());
    EXPECT_EQ(CallRecord().front(), "createDevice");
    EXPECT_EQ(CallRecord().back(), "loadErrorShader");
    // Both attempts announce the version before they try the device.
    const std::string line = std::string("Initialize engine version: ") + GetEngineVersionString() + "\n";
    EXPECT_EQ(log.Text(), line + line);
}

TEST_F(EngineInitializationTest, GraphicsSettingsDecideTheShaderCallbackAndTheTier)
{
    struct Case
    {
        const char* name;
        bool settingsExist;
        size_t shaderCallbacks;
        bool tierApplied;
    };
    const Case cases[] = {
        {"with settings", true, 1, true},
        {"without settings", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        m_EngineStarted = false;
        m_EngineStopped = false;
        SetUp();
        InitializeWithoutGraphics();
        if (c.settingsExist)
            NewManager("settings", kGraphicsSettingsManager);

        EXPECT_TRUE(InitializeEngineGraphics(false));
        EngineCallbacks& callbacks = GetEngineCallbacks();
        EXPECT_EQ(CountEntries(callbacks.beforeFirstSceneLoad, &LoadAlwaysIncludedShaders), c.shaderCallbacks);
        EXPECT_EQ(CountEntries(callbacks.reservedEngine, &ClearSceneRenderers), 1u);
        bool tierApplied = false;
        for (const std::string& entry : CallRecord())
            tierApplied = tierApplied || entry.rfind("applyTierSettings", 0) == 0;
        EXPECT_EQ(tierApplied, c.tierApplied);
    }
}

TEST_F(EngineInitializationTest, GraphicsStartAfterShutdownAddsNoDuplicateCallbacks)
{
    InitializeWithoutGraphics();
    NewManager("settings", kGraphicsSettingsManager);
    EngineCallbacks& callbacks = GetEngineCallbacks();
    const unsigned firstSceneCount = callbacks.beforeFirstSceneLoad.Count();
    const unsigned reservedCount = callbacks.reservedEngine.Count();

    ASSERT_TRUE(InitializeEngineGraphics(false));
    EXPECT_EQ(callbacks.beforeFirstSceneLoad.Count(), firstSceneCount + 1);
    EXPECT_EQ(callbacks.reservedEngine.Count(), reservedCount + 1);

    ASSERT_TRUE(CleanupEngineGraphics());
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    ASSERT_TRUE(InitializeEngineGraphics(false));
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    EXPECT_EQ(callbacks.beforeFirstSceneLoad.Count(), firstSceneCount + 1);
    EXPECT_EQ(callbacks.reservedEngine.Count(), reservedCount + 1);
    EXPECT_EQ(CountEntries(callbacks.beforeFirstSceneLoad, &LoadAlwaysIncludedShaders), 1u);
    EXPECT_EQ(CountEntries(callbacks.reservedEngine, &ClearSceneRenderers), 1u);
}

TEST_F(EngineInitializationTest, FullCallbackListRefusesTheRegistrationWithMode17)
{
    InitializeWithoutGraphics();
    EngineCallbacks::EventList& list = GetEngineCallbacks().reservedEngine;
    unsigned added = 0;
    while (list.Count() < EngineCallbacks::EventList::kCapacity)
    {
        ASSERT_TRUE(list.Register(&DoNothing));
        ++added;
    }

    LogMessageRecorder messages;
    LogCapture log;
    EXPECT_TRUE(InitializeEngineGraphics(false));
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    EXPECT_LT(list.IndexOf(&ClearSceneRenderers), 0);
    EXPECT_EQ(list.Count(), EngineCallbacks::EventList::kCapacity);
    bool refused = false;
    for (const LogMessageRecorder::Message& message : messages.Messages())
    {
        if (message.text == "Callback registration failed. Increase kMaxCallback.")
        {
            refused = true;
            EXPECT_EQ(message.mode, 17);
        }
    }
    EXPECT_TRUE(refused);

    for (unsigned i = 0; i < added; ++i)
        list.Unregister(&DoNothing);
}

TEST_F(EngineInitializationTest, EngineCallbacksReachTheirSubsystems)
{
    InitializeWithoutGraphics();
    LoadAlwaysIncludedShaders();
    ClearSceneRenderers();
    EXPECT_EQ(CallRecord(), std::vector<std::string>{"clearSceneRenderers"});

    CallRecord().clear();
    NewManager("settings", kGraphicsSettingsManager);
    LoadAlwaysIncludedShaders();
    EXPECT_EQ(CallRecord(), std::vector<std::string>{"loadAlwaysIncludedShaders:RecordingManager"});
}

TEST_F(EngineStartedTest, ScriptExecutionOrderComparesTheBehavioursScripts)
{
    struct Case
    {
        int32_t orderA;
        int32_t orderB;
        bool aMissing;
        bool less;
    };
    const Case cases[] = {
        {-1, 0, false, true}, {0, -1, false, false}, {3, 3, false, false},
        {5, 10, false, true}, {0, 1, true, true},    {0, -1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.orderA << " vs " << c.orderB << (c.aMissing ? " (a missing)" : ""));
        FakeScript scriptA;
        scriptA.executionOrder = c.orderA;
        FakeScript scriptB;
        scriptB.executionOrder = c.orderB;
        MonoBehaviour& a = NewBehaviour(&scriptA);
        MonoBehaviour& b = NewBehaviour(&scriptB);
        const InstanceID idA = a.GetInstanceID();
        if (c.aMissing)
            DestroySingleObject(&a);
        EXPECT_EQ(CompareScriptExecutionOrder(idA, b.GetInstanceID()), c.less);
        if (!c.aMissing)
            DestroySingleObject(&a);
        DestroySingleObject(&b);
    }
}
} // namespace orvix::test
