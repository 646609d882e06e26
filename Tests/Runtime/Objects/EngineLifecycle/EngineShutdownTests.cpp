#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/Objects/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/Transform.h"
#include "Tests/Runtime/Objects/EngineLifecycle/EngineLifecycleTestWorld.h"

namespace orvix::test
{
namespace
{
void RecordNamed(const void* name)
{
    Record(static_cast<const char*>(name));
}

void RecordModuleShutdown()
{
    Record(std::string("moduleShutdown(tables=") + (GetMessageHandlerRegistry().GetMessageCount() != 0 ? "1" : "0") +
           ")");
}

// Marks the three event lists of the teardown in the call record.
class TeardownMarkers
{
public:
    TeardownMarkers()
    {
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.shutdownBegin.Register(&RecordNamed, "shutdownBegin");
        callbacks.shutdownObjectsDestroyed.Register(&RecordNamed, "objectsDestroyed");
        callbacks.shutdownEnd.Register(&RecordNamed, "shutdownEnd");
    }
    ~TeardownMarkers()
    {
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.shutdownBegin.Unregister(&RecordNamed, "shutdownBegin");
        callbacks.shutdownObjectsDestroyed.Unregister(&RecordNamed, "objectsDestroyed");
        callbacks.shutdownEnd.Unregister(&RecordNamed, "shutdownEnd");
    }
    TeardownMarkers(const TeardownMarkers&) = delete;
    TeardownMarkers& operator=(const TeardownMarkers&) = delete;
};

// A store that records what the teardown asks of it and loads nothing.
std::vector<std::string> s_StoreCalls;
Object* RecordLoad(void*, InstanceID id)
{
    s_StoreCalls.push_back("load:" + std::to_string(id));
    return nullptr;
}
Object* FindNothing(void*, InstanceID)
{
    return nullptr;
}
bool NothingAvailable(void*, InstanceID)
{
    return false;
}
void RecordUnpersistent(void*, InstanceID id, int32_t mode)
{
    s_StoreCalls.push_back("unpersistent:" + std::to_string(id) + "," + std::to_string(mode));
}
const PersistentStoreCalls kRecordingStore = {
    nullptr, &RecordLoad, &FindNothing, &FindNothing, &NothingAvailable, &RecordUnpersistent, nullptr, nullptr,
};

const char* BuiltinEntriesFlag()
{
    const BuiltinResourceManager* manager = GetBuiltinResourceManager();
    return manager != nullptr && !manager->GetEntries().empty() ? "1" : "0";
}

size_t PositionOf(const std::string& entry)
{
    const std::vector<std::string>& record = CallRecord();
    return static_cast<size_t>(std::find(record.begin(), record.end(), entry) - record.begin());
}

class EngineShutdownTest : public EngineStartedTest
{
protected:
    void TearDown() override
    {
        SetPersistentStoreCalls(nullptr);
        GetModuleCallbacks().shutdown.Unregister(&RecordModuleShutdown);
        EngineStartedTest::TearDown();
    }
};
} // namespace

TEST_F(EngineShutdownTest, DestroyAllObjectsRunsItsStepsInOrder)
{
    GameObject& root = NewNode("a", nullptr);
    NewNode("a1", &root);
    GameObject& kept = NewNode("k", nullptr);
    kept.SetHideFlags(0x4);
    FakeScript script;
    MonoBehaviour& behaviour = NewBehaviour(&script);
    NewThing("t1");
    NewThing("t4").SetHideFlags(0x4);
    NewManager("27", 27);
    NewManager("12", 12);
    NewManager("1", 1);
    NewManager("0", 0);
    const std::string notified = "notify:" + std::to_string(behaviour.GetInstanceID());

    TeardownMarkers markers;
    DestroyAllObjects();

    const std::vector<std::string> expected = {
        "shutdownBegin",
        "component:a1(root going)",
        "component:a(root going)",
        "component:k(root going)",
        notified,
        "releaseCachedFonts",
        "destroyPooledTextures",
        "clearShaderPass",
        "object:t1",
        "objectsDestroyed",
        "object:t4",
        "manager:27",
        "manager:12",
        "manager:1",
        "manager:0",
        "clearMaterialShaderStates",
        "shutdownEnd",
    };
    EXPECT_EQ(CallRecord(), expected);
    EXPECT_EQ(GetObjectRegistry()->GetCount(), 0u);
}

TEST_F(EngineShutdownTest, GameObjectsDieInThePassTheirFlagsChoose)
{
    enum Pass
    {
        kScenePass,
        kFirstDeletionPass,
        kSecondDeletionPass,
    };
    struct Case
    {
        const char* name;
        bool withTransform;
        bool persistent;
        uint32_t hideFlags;
        Pass pass;
        // An earlier case's name; null for a root.
        const char* parent = nullptr;
    };
    const Case cases[] = {
        {"root", true, false, 0, kScenePass},
        {"kept root", true, false, 0x4, kScenePass},
        {"loose", false, false, 0, kScenePass},
        {"kept loose", false, false, 0x4, kSecondDeletionPass},
        {"persistent root", true, true, 0, kFirstDeletionPass},
        {"persistent kept root", true, true, 0x4, kSecondDeletionPass},
        {"persistent loose", false, true, 0, kFirstDeletionPass},
        // Children are left to the deletion passes when their root stays.
        {"child of persistent", true, false, 0, kFirstDeletionPass, "persistent root"},
        {"kept child of persistent", true, false, 0x4, kSecondDeletionPass, "persistent root"},
    };
    std::vector<GameObject*> made;
    for (const Case& c : cases)
    {
        GameObject* parent = nullptr;
        for (size_t i = 0; c.parent != nullptr && i < made.size(); ++i)
        {
            if (std::string(cases[i].name) == c.parent)
                parent = made[i];
        }
        GameObject& gameObject = c.withTransform ? NewNode(c.name, parent) : NewLooseGameObject(c.name);
        made.push_back(&gameObject);
        if (!c.withTransform)
        {
            auto& component = *static_cast<RecordingComponent*>(ProduceObject(RecordingComponent::GetClassType(),
                                                                              RecordingComponent::GetClassType(), 0,
                                                                              kMemBaseObject, kObjectCreateNormal));
            component.tag = c.name;
            gameObject.AppendComponent(component);
        }
        gameObject.SetIsPersistent(c.persistent);
        gameObject.SetHideFlags(c.hideFlags);
    }

    TeardownMarkers markers;
    DestroyAllObjects();

    const size_t firstDeletion = PositionOf("clearShaderPass");
    const size_t secondDeletion = PositionOf("objectsDestroyed");
    const std::vector<std::string>& record = CallRecord();
    ASSERT_LT(secondDeletion, record.size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string("component:") + c.name;
        const auto found = std::find_if(record.begin(), record.end(), [&](const std::string& entry) {
            return entry == prefix || entry == prefix + "(root going)";
        });
        ASSERT_NE(found, record.end());
        const size_t at = static_cast<size_t>(found - record.begin());
        const Pass pass = at < firstDeletion    ? kScenePass
                          : at < secondDeletion ? kFirstDeletionPass
                                                : kSecondDeletionPass;
        EXPECT_EQ(pass, c.pass);
    }
}

TEST_F(EngineShutdownTest, UnregisteredBehavioursAreNotifiedStablyInExecutionOrder)
{
    // Enough behaviours that an unstable sort would reorder equal orders.
    constexpr int kBehaviourCount = 40;
    static FakeScript scripts[5];
    for (int i = 0; i < 5; ++i)
        scripts[i].executionOrder = i - 2;
    for (int i = 0; i < kBehaviourCount; ++i)
        NewBehaviour(&scripts[(i * 7) % 5]);

    // A behaviour registered for updates on a GameObject that outlives the
    // scene passes: it gets no notification.
    static FakeScript updating;
    updating.hasUpdate = true;
    updating.executionOrder = -100;
    GameObject& host = NewNode("host", nullptr);
    MonoBehaviour& registered = NewBehaviour(&updating);
    host.AppendComponent(registered);
    ASSERT_TRUE(registered.IsRegisteredWithUpdateManager());
    host.SetIsPersistent(true);

    dynamic_array<InstanceID> collected(kMemTempAlloc);
    FindObjectIDsOfType(MonoBehaviour::GetClassType(), collected, false);
    std::vector<std::pair<int32_t, InstanceID>> expectedOrder;
    for (InstanceID id : collected)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(FindInObjectRegistry(id));
        if (!behaviour->IsRegisteredWithUpdateManager())
            expectedOrder.emplace_back(behaviour->GetExecutionOrder(), id);
    }
    std::stable_sort(expectedOrder.begin(), expectedOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> expected;
    for (const auto& entry : expectedOrder)
        expected.push_back("notify:" + std::to_string(entry.second));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kBehaviourCount));

    DestroyAllObjects();

    std::vector<std::string> notifications;
    for (const std::string& entry : CallRecord())
    {
        if (entry.rfind("notify:", 0) == 0)
            notifications.push_back(entry);
    }
    EXPECT_EQ(notifications, expected);
}

TEST_F(EngineShutdownTest, BehaviourGoneBeforeItsTurnIsSkippedWithoutLoading)
{
    static FakeScript first;
    first.executionOrder = -1;
    static FakeScript second;
    second.executionOrder = 1;
    // Positive IDs: the store could load such objects from their files.
    NewBehaviour(&first, 1001);
    static MonoBehaviour* s_Second = nullptr;
    s_Second = &NewBehaviour(&second, 1003);
    SetPersistentStoreCalls(&kRecordingStore);
    s_StoreCalls.clear();

    GetEngineLifecycleHooks().notifyBehaviourBeforeDestroy = [](MonoBehaviour& behaviour) {
        Record("notify:" + std::to_string(behaviour.GetInstanceID()));
        if (s_Second != nullptr)
        {
            DestroySingleObject(s_Second);
            s_Second = nullptr;
        }
    };

    DestroyAllObjects();

    EXPECT_EQ(CallRecord()[0], "notify:1001");
    EXPECT_EQ(std::count(CallRecord().begin(), CallRecord().end(), "notify:1003"), 0);
    for (const std::string& call : s_StoreCalls)
        EXPECT_NE(call.rfind("load:", 0), 0u) << call;
}

TEST_F(EngineShutdownTest, ManagersGoFromTheLastSlotDownAndLeaveNoSlotSet)
{
    const int32_t slots[] = {1, 27, 0, 12};
    InstanceID ids[kManagerContextCount] = {};
    for (int32_t slot : slots)
        ids[slot] = NewManager(std::to_string(slot).c_str(), slot).GetInstanceID();
    SetPersistentStoreCalls(&kRecordingStore);
    s_StoreCalls.clear();

    TeardownMarkers markers;
    GetEngineCallbacks().shutdownObjectsDestroyed.Register(&RecordNamed, "between passes");
    DestroyAllObjects();
    GetEngineCallbacks().shutdownObjectsDestroyed.Unregister(&RecordNamed, "between passes");

    // Alive through both deletion passes, then one by one.
    EXPECT_LT(PositionOf("between passes"), PositionOf("manager:27"));
    EXPECT_LT(PositionOf("manager:27"), PositionOf("manager:12"));
    EXPECT_LT(PositionOf("manager:12"), PositionOf("manager:1"));
    EXPECT_LT(PositionOf("manager:1"), PositionOf("manager:0"));
    EXPECT_LT(PositionOf("manager:0"), CallRecord().size());

    // Slot 0 is taken by the last pass; the store hears of the others only.
    const std::vector<std::string> expectedStore = {
        "unpersistent:" + std::to_string(ids[27]) + ",0",
        "unpersistent:" + std::to_string(ids[12]) + ",0",
        "unpersistent:" + std::to_string(ids[1]) + ",0",
    };
    EXPECT_EQ(s_StoreCalls, expectedStore);
    for (int32_t slot = 0; slot < kManagerContextCount; ++slot)
        EXPECT_EQ(GetGameManagerByIndex(slot), nullptr) << "slot " << slot;
}

TEST_F(EngineShutdownTest, CleanupEngineRunsItsStepsInOrder)
{
    struct Case
    {
        const char* name;
        bool deviceExists;
    };
    const Case cases[] = {{"with device", true}, {"without device", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        m_EngineStarted = false;
        m_EngineStopped = false;
        SetUp();
        GetModuleCallbacks().shutdown.Register(&RecordModuleShutdown);
        EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
        hooks.destroyScriptExecutionOrderTable = [] {
            Record(std::string("destroyScriptOrderTable(tables=") +
                   (GetMessageHandlerRegistry().GetMessageCount() != 0 ? "1" : "0") + ")");
        };
        if (!c.deviceExists)
            hooks.isGfxDeviceCreated = [] { return false; };

        {
            TeardownMarkers markers;
            CleanupEngine();
        }
        m_EngineStopped = true;

        std::vector<std::string> expected;
        if (c.deviceExists)
            expected = {"finishDeviceJobs", "prepareDeviceForShutdown"};
        for (const char* entry : {"shutdownBegin", "releaseCachedFonts", "destroyPooledTextures", "clearShaderPass",
                                  "objectsDestroyed", "clearMaterialShaderStates", "shutdownEnd",
                                  "destroyAttributeManager", "destroyScriptOrderTable(tables=1)", "classCleanup:9201",
                                  "classCleanup:9200", "moduleShutdown(tables=0)"})
            expected.push_back(entry);
        if (c.deviceExists)
            expected.push_back("releaseLightingResources");
        for (const char* entry :
             {"destroyTexturePool", "releaseErrorShader", "releaseMeshGPUData", "destroyShaderPropertySheet",
              "destroyNullDeviceInterface", "destroyDevice", "freeCursors", "destroyScreenManager"})
            expected.push_back(entry);
        EXPECT_EQ(CallRecord(), expected);
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        GetModuleCallbacks().shutdown.Unregister(&RecordModuleShutdown);
    }
}

TEST_F(EngineShutdownTest, GraphicsCleanupAfterTheGraphicsPartRanDoesNothing)
{
    // The built-in table is emptied between the shared meshes and the sheet.
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    hooks.releaseBuiltinMeshGPUData = [] {
        Record(std::string("releaseMeshGPUData(builtins=") + BuiltinEntriesFlag() + ")");
    };
    hooks.destroyGlobalShaderPropertySheet = [] {
        Record(std::string("destroyShaderPropertySheet(builtins=") + BuiltinEntriesFlag() + ")");
    };

    EXPECT_TRUE(CleanupEngineGraphics());
    const std::vector<std::string> expected = {
        "releaseErrorShader",
        "releaseMeshGPUData(builtins=1)",
        "destroyShaderPropertySheet(builtins=0)",
        "destroyNullDeviceInterface",
        "destroyDevice",
    };
    EXPECT_EQ(CallRecord(), expected);
    EXPECT_FALSE(IsEngineGraphicsInitialized());

    CallRecord().clear();
    EXPECT_TRUE(CleanupEngineGraphics());
    EXPECT_TRUE(CallRecord().empty());
}
} // namespace orvix::test
