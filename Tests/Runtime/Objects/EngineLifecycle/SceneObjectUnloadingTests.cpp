#include "Runtime/Objects/SceneObjectUnloading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/LogMessageOnce.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/Transform.h"
#include "Tests/Runtime/Objects/EngineLifecycle/EngineLifecycleTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
LogCapture* s_Log = nullptr;
LogMessageRecorder* s_Messages = nullptr;

void RecordSceneObjectsDestroyed()
{
    const bool logged = s_Log != nullptr && s_Log->Contains("UnloadTime");
    Record(std::string("sceneObjectsDestroyed(logged=") + (logged ? "1" : "0") + ")");
}

void RecordLevelWasLoaded()
{
    Record("levelWasLoaded");
}

// Whether a message remembered before the refresh can appear again now.
std::string OnceMessageShows()
{
    const size_t before = s_Messages->CountContaining("shown once");
    LogMessageOnce(EngineString("shown once"), kLogModeLog, 0);
    return s_Messages->CountContaining("shown once") > before ? "1" : "0";
}

int32_t RecordDelayedCall(Object*, void* userData)
{
    Record("delayed:" + std::to_string(reinterpret_cast<intptr_t>(userData)));
    return 0;
}

class SceneObjectUnloadingTest : public EngineStartedTest
{
protected:
    void SetUp() override
    {
        EngineStartedTest::SetUp();
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.afterUnloadUnusedAssets.Register(&RecordSceneObjectsDestroyed);
        callbacks.levelWasLoaded.Register(&RecordLevelWasLoaded);
    }
    void TearDown() override
    {
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.afterUnloadUnusedAssets.Unregister(&RecordSceneObjectsDestroyed);
        callbacks.levelWasLoaded.Unregister(&RecordLevelWasLoaded);
        s_Log = nullptr;
        s_Messages = nullptr;
        EngineStartedTest::TearDown();
    }

    static std::vector<InstanceID> Collect()
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        CollectUnloadableGameObjectIDs(ids);
        std::vector<InstanceID> sorted(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};
} // namespace

TEST_F(SceneObjectUnloadingTest, RootWithChildrenDiesInTheFirstPassAndTheSecondFindsNothing)
{
    GameObject& root = NewNode("r", nullptr);
    std::vector<InstanceID> all = {root.GetInstanceID()};
    for (const char* name : {"c1", "c2", "c3"})
        all.push_back(NewNode(name, &root).GetInstanceID());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Collect(), all);

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    CollectUnloadableGameObjectIDs(ids);
    LogMessageRecorder messages;
    DestroyGameObjectsByInstanceID(ids);

    // Every child went as part of its root's destruction.
    const std::vector<std::string> expected = {
        "component:c1(root going)", "component:c2(root going)",        "component:c3(root going)",
        "component:r(root going)",  "sceneObjectsDestroyed(logged=0)",
    };
    EXPECT_EQ(CallRecord(), expected);
    for (InstanceID id : all)
        EXPECT_FALSE(IsAlive(id));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(SceneObjectUnloadingTest, KeptAndPersistentGameObjectsSurvive)
{
    struct Case
    {
        const char* name;
        bool persistent;
        uint32_t hideFlags;
        bool survives;
    };
    const Case cases[] = {
        {"plain", false, 0, false},     {"other flag", false, 0x1, false}, {"kept", false, 0x4, true},
        {"kept too", false, 0x5, true}, {"persistent", true, 0, true},     {"persistent kept", true, 0x4, true},
    };
    std::vector<InstanceID> ids;
    std::vector<InstanceID> expectedCollected;
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewNode(c.name, nullptr);
        gameObject.SetIsPersistent(c.persistent);
        gameObject.SetHideFlags(c.hideFlags);
        ids.push_back(gameObject.GetInstanceID());
        if (!c.survives)
            expectedCollected.push_back(gameObject.GetInstanceID());
    }
    std::sort(expectedCollected.begin(), expectedCollected.end());
    EXPECT_EQ(Collect(), expectedCollected);

    LogCapture log;
    UnloadSceneObjects();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(IsAlive(ids[i]), cases[i].survives);
    }
}

TEST_F(SceneObjectUnloadingTest, ChildOfAPersistentParentDiesInTheSecondPass)
{
    GameObject& parent = NewNode("p", nullptr);
    GameObject& child = NewNode("c", &parent);
    parent.SetIsPersistent(true);
    const InstanceID childID = child.GetInstanceID();
    EXPECT_EQ(Collect(), std::vector<InstanceID>{childID});

    UnloadSceneObjectsUntimed();

    // Destroyed on its own, not with its root.
    ASSERT_FALSE(CallRecord().empty());
    EXPECT_EQ(CallRecord()[0], "component:c");
    EXPECT_FALSE(IsAlive(childID));
    EXPECT_TRUE(IsAlive(parent.GetInstanceID()));
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0u);
}

TEST_F(SceneObjectUnloadingTest, UnloadTimeShowsSixDecimals)
{
    NewNode("r", nullptr);
    LogCapture log;
    UnloadSceneObjects();
    const std::string text = log.Text();
    EXPECT_TRUE(std::regex_search(text, std::regex("(^|\n)UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << text;
}

TEST_F(SceneObjectUnloadingTest, TimedAndUntimedUnloadRunTheirStepsInOrder)
{
    struct Case
    {
        const char* name;
        bool timed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"timed",
         true,
         {"finishDeviceJobs", "component:r(root going)", "removeUnloadingScenes", "sceneObjectsDestroyed(logged=0)"}},
        {"untimed", false, {"component:r(root going)", "sceneObjectsDestroyed(logged=0)", "removeUnloadingScenes"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewNode("r", nullptr);
        CallRecord().clear();
        LogCapture log;
        s_Log = &log;
        if (c.timed)
            UnloadSceneObjects();
        else
            UnloadSceneObjectsUntimed();
        s_Log = nullptr;
        EXPECT_EQ(CallRecord(), c.expected);
        EXPECT_EQ(log.Contains("UnloadTime: "), c.timed);
    }
}

TEST_F(SceneObjectUnloadingTest, RefreshAfterSceneLoadRunsItsStepsInOrder)
{
    NewManager("physics", kPhysicsManager);
    auto* delayedCalls = static_cast<DelayedCallManager*>(ProduceObject(DelayedCallManager::GetClassType(),
                                                                        DelayedCallManager::GetClassType(), 0,
                                                                        kMemBaseObject, kObjectCreateNormal));
    SetGameManagerByIndex(kDelayedCallManager, delayedCalls);
    const InstanceID target = NewThing("target").GetInstanceID();
    for (intptr_t mode : {intptr_t(kRunAfterSceneLoad), intptr_t(kRunFixedStep), intptr_t(kRunFrame)})
        delayedCalls->CallDelayed(&RecordDelayedCall, target, reinterpret_cast<void*>(mode), nullptr,
                                  static_cast<int32_t>(mode), 0.0f, 0.0f);

    LogMessageRecorder messages;
    s_Messages = &messages;
    LogCapture log;
    LogMessageOnce(EngineString("shown once"), kLogModeLog, 0);
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.invalidateGfxState = [] { Record("invalidateDeviceState(onceShows=" + OnceMessageShows() + ")"); };
    hooks.collectManagedGarbage = [] { Record("collectManagedGarbage(onceShows=" + OnceMessageShows() + ")"); };
    CallRecord().clear();

    RefreshAfterSceneLoad();

    const std::vector<std::string> expected = {
        "levelWasLoaded",
        "collectPooledTextures(0)",
        "invalidateDeviceState(onceShows=0)",
        "collectManagedGarbage(onceShows=1)",
        "updateRenderersAndLights",
        "awake0:physics",
        "delayed:16",
        "applyQualityLevel(-1,0)",
    };
    EXPECT_EQ(CallRecord(), expected);
    EXPECT_EQ(delayedCalls->GetQueuedCallCount(), 2u);
}
} // namespace orvix::test
