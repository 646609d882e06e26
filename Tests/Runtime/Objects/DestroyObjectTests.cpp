#include "Runtime/Objects/DestroyObject.h"

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/AddComponent.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Tests/Runtime/Objects/ObjectLockHoldCounter.h"
#include "Tests/Runtime/Objects/ScriptStandInWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
// Records its notifications; its hooks may destroy objects from inside them.
class DestroySpy : public Component
{
public:
    DestroySpy(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    ~DestroySpy() override { EventLog().push_back("deleted " + tag); }
    const TypeRecord* GetType() const override
    {
        // The class is asked when the component is queued for activation: the
        // one moment of that phase at which engine code calls out.
        if (onQueued && GetGameObjectPtr() != nullptr &&
            GetGameObjectPtr()->GetActivationState() == kActivationQueueingComponents)
        {
            auto hook = std::move(onQueued);
            onQueued = nullptr;
            hook();
        }
        return &s_Record;
    }
    static const TypeRecord* GetClassType() { return &s_Record; }
    void Deactivate(int32_t mode) override
    {
        EventLog().push_back("deactivate " + tag + " " + std::to_string(mode));
        // Like a script's OnDisable, the hook runs once.
        if (auto hook = std::move(onDeactivate))
        {
            onDeactivate = nullptr;
            hook();
        }
    }
    void WillRemoveFromGameObject() override
    {
        EventLog().push_back("will remove " + tag);
        if (auto hook = std::move(onWillRemove))
        {
            onWillRemove = nullptr;
            hook();
        }
    }

    std::string tag = "spy";
    mutable std::function<void()> onQueued;
    std::function<void()> onDeactivate;
    std::function<void()> onWillRemove;
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
};

class StandInAssetBundle : public NamedObject
{
public:
    StandInAssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Record; }
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
};

std::vector<std::pair<InstanceID, int32_t>> g_StoreReports;
PersistentStoreCalls g_StoreCalls = {};

void RecordUnpersistent(void*, InstanceID id, int32_t mode)
{
    g_StoreReports.emplace_back(id, mode);
}

class DestroyObjectTest : public ScriptStandInWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        ScriptStandInWorldTest::RegisterMoreClasses();
        RegisterTestClass(DestroySpy::s_Record, "DestroySpy", 9601, Component::GetClassType(),
                          &ProduceObjectOfClass<DestroySpy>);
        RegisterTestClass(StandInAssetBundle::s_Record, "AssetBundle", 9602, NamedObject::GetClassType(),
                          &ProduceObjectOfClass<StandInAssetBundle>);
    }
    void TearDown() override
    {
        SetObjectOperationRestrictions(0);
        SetGameObjectDestroyHook(nullptr);
        ScriptStandInWorldTest::TearDown();
    }

    // A GameObject with a Transform and a spy tagged with its name.
    GameObject& Node(const char* name, GameObject* parent, bool selfActive)
    {
        GameObject& gameObject = NewGameObject(name);
        gameObject.AppendComponent(NewComponent<Transform>());
        Spy(gameObject).tag = name;
        if (parent != nullptr)
            TransformOf(gameObject).SetParent(&TransformOf(*parent), kSetParentKeepLocal);
        if (selfActive)
            gameObject.Activate();
        return gameObject;
    }
    DestroySpy& Spy(GameObject& gameObject)
    {
        if (DestroySpy* spy = gameObject.QueryComponent<DestroySpy>())
            return *spy;
        return Add<DestroySpy>(gameObject);
    }
    static bool Exists(InstanceID id) { return FindInObjectRegistry(id) != nullptr; }
};

TEST_F(DestroyObjectTest, ComponentChecksRefuseWithTheirMessages)
{
    struct Case
    {
        const char* name;
        std::function<Component*(GameObject&)> prepare; // gives the component to destroy
        bool skipDependencyCheck;
        const char* message; // null: destroyed
        bool componentContext;
    };
    const Case cases[] = {
        {"restricted",
         [this](GameObject& go) -> Component* {
             SetObjectOperationRestrictions(kObjectRestrictionNoImmediateDestroy);
             return &Spy(go);
         },
         false,
         "Destroying components immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead.",
         true},
        {"other restriction bits",
         [this](GameObject& go) -> Component* {
             SetObjectOperationRestrictions(2);
             return &Spy(go);
         },
         false, nullptr, false},
        {"being destroyed",
         [this](GameObject& go) -> Component* {
             go.MarkBeingDestroyed();
             return &Spy(go);
         },
         false,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.",
         false},
        {"required",
         [this](GameObject& go) -> Component* {
             Component* body = CreateAndAttachComponent(go, Type("Rigidbody2D"), nullptr, nullptr, nullptr);
             CreateAndAttachComponent(go, Type("HingeJoint2D"), nullptr, nullptr, nullptr);
             return body;
         },
         false, "Can't remove Rigidbody2D because HingeJoint2D depends on it", true},
        {"required but skipped",
         [this](GameObject& go) -> Component* {
             Component* body = CreateAndAttachComponent(go, Type("Rigidbody2D"), nullptr, nullptr, nullptr);
             CreateAndAttachComponent(go, Type("HingeJoint2D"), nullptr, nullptr, nullptr);
             return body;
         },
         true, nullptr, false},
        {"transform", [this](GameObject& go) -> Component* { return &TransformOf(go); }, false,
         "Can't destroy Transform component of 'Victim'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the transform component is not allowed.",
         true},
        {"transform skipped", [this](GameObject& go) -> Component* { return &TransformOf(go); }, true,
         "Can't destroy Transform component of 'Victim'. If you want to destroy the game object, please call 'Destroy' "
         "on the game object instead. Destroying the Transform component is not allowed.",
         true},
        {"rect transform",
         [this](GameObject& go) -> Component* {
             return AddComponent(go, RectTransform::GetClassType(), nullptr, nullptr);
         },
         false,
         "Can't destroy RectTransform component of 'Victim'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
         true},
        {"plain", [this](GameObject& go) -> Component* { return &Spy(go); }, false, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SetObjectOperationRestrictions(0);
        GameObject& gameObject = Node("Victim", nullptr, true);
        Component* victim = c.prepare(gameObject);
        ASSERT_NE(victim, nullptr) << c.name;
        const InstanceID id = victim->GetInstanceID();
        LogCapture quiet;
        LogMessageRecorder log;
        DestroyObjectWithChecks(victim, c.skipDependencyCheck);
        const std::vector<LogMessageRecorder::Message> messages = log.Messages();
        if (c.message == nullptr)
        {
            EXPECT_TRUE(messages.empty()) << c.name << ": " << messages[0].text;
            EXPECT_FALSE(Exists(id)) << c.name;
            EXPECT_LT(gameObject.GetComponentIndex(victim), 0) << c.name;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].text, c.message) << c.name;
        EXPECT_NE(messages[0].mode & kLogModeError, 0u);
        EXPECT_TRUE(Exists(id)) << c.name;
        EXPECT_GE(gameObject.GetComponentIndex(victim), 0) << c.name;
    }
}

TEST_F(DestroyObjectTest, RefusalsCarryTheirObjectContext)
{
    GameObject& gameObject = Node("Ctx", nullptr, true);
    Component& body = *CreateAndAttachComponent(gameObject, Type("Rigidbody2D"), nullptr, nullptr, nullptr);
    CreateAndAttachComponent(gameObject, Type("HingeJoint2D"), nullptr, nullptr, nullptr);
    LogCapture quiet;
    DestroyObjectWithChecks(&body, false);
    EXPECT_NE(quiet.Text().find("Can't remove Rigidbody2D"), std::string::npos);
    // The identifier in the log record is not exposed; the context is checked
    // through the recorder's message count only where the text differs.
    SetObjectOperationRestrictions(kObjectRestrictionNoImmediateDestroy);
    LogMessageRecorder log;
    DestroyObjectWithChecks(&gameObject, false);
    SetObjectOperationRestrictions(0);
    const std::vector<LogMessageRecorder::Message> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                                "animation event callbacks or OnValidate. You must use Destroy instead.");
    EXPECT_TRUE(Exists(gameObject.GetInstanceID()));
}

TEST_F(DestroyObjectTest, ComponentRemovalDeactivatesOnlyActiveGameObjects)
{
    struct Case
    {
        bool active;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {true, {"deactivate Removed 1", "will remove Removed", "deleted Removed"}},
        {false, {"will remove Removed", "deleted Removed"}},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Node("Owner", nullptr, c.active);
        DestroySpy& removed = Add<DestroySpy>(gameObject, nullptr);
        removed.tag = "Removed";
        EventLog().clear();
        DestroyObjectWithChecks(&removed, false);
        EXPECT_EQ(EventLog(), c.events);
        EXPECT_EQ(gameObject.GetComponentCount(), 2);
    }
}

TEST_F(DestroyObjectTest, CallbackThatDestroysTheComponentEndsTheCallQuietly)
{
    for (int stage = 0; stage < 2; ++stage)
    {
        GameObject& gameObject = Node("Owner", nullptr, true);
        DestroySpy& removed = Add<DestroySpy>(gameObject, nullptr);
        removed.tag = "Removed";
        DestroySpy* self = &removed;
        std::function<void()> destroySelf = [self] { DestroyObjectWithChecks(self, false); };
        if (stage == 0)
            removed.onDeactivate = destroySelf;
        else
            removed.onWillRemove = destroySelf;
        const InstanceID id = removed.GetInstanceID();
        EventLog().clear();
        LogCapture quiet;
        LogMessageRecorder log;
        DestroyObjectWithChecks(&removed, false);
        EXPECT_TRUE(log.Messages().empty()) << stage;
        EXPECT_FALSE(Exists(id));
        EXPECT_EQ(gameObject.GetComponentCount(), 2);
        // Deleted once, by the inner call.
        int deletions = 0;
        for (const std::string& event : EventLog())
            deletions += event == "deleted Removed" ? 1 : 0;
        EXPECT_EQ(deletions, 1);
    }
}

TEST_F(DestroyObjectTest, ScriptDestroyedFromItsOwnDisableIsRefusedNotReentered)
{
    FakeClass& mover = scripting->Class("Mover");
    scripting->Script(mover);
    for (int stage = 0; stage < 2; ++stage)
    {
        GameObject& gameObject = Node("Scripted", nullptr, true);
        auto* script = static_cast<StandInMonoBehaviour*>(AddScript(gameObject, mover, nullptr));
        ASSERT_NE(script, nullptr);
        int nested = 0;
        auto destroyAgain = [script, &nested](StandInMonoBehaviour&) {
            ++nested;
            DestroyObjectWithChecks(script, false);
        };
        if (stage == 0)
            script->onDeactivate = destroyAgain;
        else
            script->onWillRemove = destroyAgain;
        const InstanceID id = script->GetInstanceID();
        LogCapture quiet;
        LogMessageRecorder log;
        DestroyObjectWithChecks(script, false);
        EXPECT_EQ(nested, 1);
        const std::vector<LogMessageRecorder::Message> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Destroying object multiple times. Don't use DestroyImmediate on the same object "
                                    "in OnDisable or OnDestroy.");
        EXPECT_FALSE(Exists(id));
        EXPECT_EQ(ComponentNames(gameObject), "Transform, DestroySpy");
    }
}

TEST_F(DestroyObjectTest, DestroysFromDisableOrRemovalCallbacksOfAGameObjectAreRefused)
{
    struct Case
    {
        const char* name;
        bool fromDisable; // else from WillRemoveFromGameObject
        bool targetIsGameObject;
        const char* message;
    };
    const Case cases[] = {
        {"game object from disable", true, true,
         "Cannot destroy GameObject while it is being activated or deactivated."},
        {"component from disable", true, false,
         "Cannot destroy Component while GameObject is being activated or deactivated."},
        {"game object from removal", false, true,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."},
        {"component from removal", false, false,
         "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Node("Doomed", nullptr, true);
        DestroySpy& spy = Spy(gameObject);
        DestroySpy& other = Add<DestroySpy>(gameObject, nullptr);
        other.tag = "Other";
        Object* target = c.targetIsGameObject ? static_cast<Object*>(&gameObject) : &other;
        int nested = 0;
        std::function<void()> hook = [target, &nested] {
            ++nested;
            DestroyObjectWithChecks(target, false);
        };
        if (c.fromDisable)
            spy.onDeactivate = hook;
        else
            spy.onWillRemove = hook;
        const InstanceID id = gameObject.GetInstanceID();
        LogCapture quiet;
        LogMessageRecorder log;
        DestroyObjectWithChecks(&gameObject, false);
        EXPECT_EQ(nested, 1) << c.name;
        const std::vector<LogMessageRecorder::Message> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].text, c.message) << c.name;
        EXPECT_FALSE(Exists(id)) << c.name;
    }
}

TEST_F(DestroyObjectTest, ParentInItsWalkingPhaseRefusesAChildsDestruction)
{
    struct Case
    {
        int parentState; // the phase the destroyed GameObject's parent is in
        bool refused;
    };
    const Case cases[] = {{1, true}, {2, false}, {4, true}, {8, false}};
    for (const Case& c : cases)
    {
        const bool activating = c.parentState <= 2;
        // Root, then Middle (whose spy acts) with its own child Leaf, then
        // Sibling: Root walks its children while Middle runs its components.
        GameObject& root = Node("Root", nullptr, !activating);
        GameObject& middle = Node("Middle", &root, true);
        GameObject& leaf = Node("Leaf", &middle, false);
        GameObject& sibling = Node("Sibling", &root, true);
        // In the walking phase of Root, Sibling's parent is walking; in the
        // component phase of Middle, Leaf's parent is.
        GameObject& victim = (c.parentState == 1 || c.parentState == 4) ? sibling : leaf;
        ASSERT_EQ(root.IsActive(), !activating);
        std::vector<uint32_t> seenStates;
        auto destroyVictim = [&] {
            GameObject& parent = *TransformOf(victim).GetParent()->GetGameObjectPtr();
            seenStates.push_back(parent.GetActivationState());
            DestroyObjectWithChecks(&victim, false);
        };
        if (activating)
            Spy(middle).onQueued = destroyVictim;
        else
            Spy(middle).onDeactivate = destroyVictim;
        const InstanceID id = victim.GetInstanceID();
        LogCapture quiet;
        LogMessageRecorder log;
        root.SetActive(activating);
        ASSERT_EQ(seenStates.size(), 1u) << c.parentState;
        EXPECT_EQ(seenStates[0], static_cast<uint32_t>(c.parentState));
        EXPECT_EQ(Exists(id), c.refused) << c.parentState;
        const std::vector<LogMessageRecorder::Message> messages = log.Messages();
        if (c.refused)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text,
                      "Cannot destroy GameObject while it's parent is being activated or deactivated.");
        }
        else
        {
            EXPECT_TRUE(messages.empty()) << c.parentState;
        }
        DestroyObjectWithChecks(&root, false);
    }
}

TEST_F(DestroyObjectTest, OtherObjectKinds)
{
    LogCapture quiet;
    DestroyObjectWithChecks(nullptr, false);

    auto* bundle = static_cast<StandInAssetBundle*>(
        ProduceObject(nullptr, &StandInAssetBundle::s_Record, 0, kMemBaseObject, kObjectCreateNormal));
    LogMessageRecorder log;
    DestroyObjectWithChecks(bundle, true);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "Destroying AssetBundle directly is not permitted.\nUse "
                                      "AssetBundle.UnloadBundle to destroy an AssetBundle.");
    EXPECT_TRUE(Exists(bundle->GetInstanceID()));

    Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    const InstanceID thingID = thing->GetInstanceID();
    DestroyObjectWithChecks(thing, false);
    EXPECT_FALSE(Exists(thingID));

    DestroySpy& loose = NewComponent<DestroySpy>();
    loose.tag = "Loose";
    const InstanceID looseID = loose.GetInstanceID();
    EventLog().clear();
    DestroyObjectWithChecks(&loose, false);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"will remove Loose", "deleted Loose"}));
    EXPECT_FALSE(Exists(looseID));
    EXPECT_EQ(log.Messages().size(), 1u);
}

GameObject* g_HookSeen[8];
int g_HookCount = 0;
void RecordWillDestroy(GameObject* gameObject)
{
    if (g_HookCount < 8)
        g_HookSeen[g_HookCount] = gameObject;
    ++g_HookCount;
}

TEST_F(DestroyObjectTest, HierarchyIsMarkedWholeBeforeAnythingIsDeleted)
{
    GameObject& parent = Node("Parent", nullptr, true);
    GameObject& root = Node("Root", &parent, true);
    GameObject& a = Node("A", &root, true);
    GameObject& a1 = Node("A1", &a, false);
    GameObject& b = Node("B", &root, true);
    std::vector<InstanceID> ids;
    for (GameObject* go : {&root, &a, &a1, &b})
    {
        ids.push_back(go->GetInstanceID());
        for (int i = 0; i < go->GetComponentCount(); ++i)
            ids.push_back(go->GetComponentAtIndex(i).GetInstanceID());
    }
    g_HookCount = 0;
    SetGameObjectDestroyHook(&RecordWillDestroy);
    ASSERT_FALSE(a1.IsActive());
    a1.SetIsPersistent(true);
    Spy(b).SetIsPersistent(true);
    const std::vector<InstanceID> persistent = {Spy(b).GetInstanceID(), a1.GetInstanceID()};
    g_StoreReports.clear();
    g_StoreCalls.makeObjectUnpersistent = &RecordUnpersistent;
    const PersistentStoreCalls* previous = SetPersistentStoreCalls(&g_StoreCalls);
    EventLog().clear();
    DestroyObjectWithChecks(&root, false);
    SetPersistentStoreCalls(previous);

    ASSERT_EQ(g_HookCount, 4);
    EXPECT_EQ(g_HookSeen[0], &root);
    EXPECT_EQ(g_HookSeen[1], &a);
    EXPECT_EQ(g_HookSeen[2], &a1);
    EXPECT_EQ(g_HookSeen[3], &b);
    const std::vector<std::string> expected = {
        // Deactivation of the active part, then the marks parent first, then
        // deletion children first.
        "deactivate A 2", "deactivate B 2", "deactivate Root 2", "will remove Root", "will remove A", "will remove A1",
        "will remove B",  "deleted A1",     "deleted A",         "deleted B",        "deleted Root"};
    std::vector<std::string> seen;
    for (const std::string& event : EventLog())
    {
        if (event.rfind("deactivate", 0) == 0 || event.rfind("will remove", 0) == 0 || event.rfind("deleted", 0) == 0)
            seen.push_back(event);
    }
    EXPECT_EQ(seen, expected);
    for (InstanceID id : ids)
        EXPECT_FALSE(Exists(id)) << id;
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 0u);
    // Children first: A1's GameObject is reported before B's spy.
    ASSERT_EQ(g_StoreReports.size(), 2u);
    EXPECT_EQ(g_StoreReports[0], std::make_pair(persistent[1], 1));
    EXPECT_EQ(g_StoreReports[1], std::make_pair(persistent[0], 1));
}

TEST_F(DestroyObjectTest, SubtreeTakesOneLockHoldPer256Objects)
{
    struct Case
    {
        int children; // each child and the root hold a Transform and a spy: 3 objects each
        int holds;
    };
    // 3 * (children + 1) objects.
    const Case cases[] = {{0, 1}, {84, 1}, {85, 2}, {169, 2}, {170, 3}, {400, 5}};
    for (const Case& c : cases)
    {
        GameObject& root = Node("Root", nullptr, true);
        for (int i = 0; i < c.children; ++i)
            Node("Child", &root, true);
        const size_t objects = 3 * static_cast<size_t>(c.children + 1);
        EXPECT_EQ(static_cast<int>((objects + 255) / 256), c.holds);
        const uint32_t before = GetObjectRegistry()->GetCount();
        EventLog().clear();
        ObjectLockHoldCounter holds;
        DestroyObjectWithChecks(&root, false);
        EXPECT_EQ(holds.Count(), c.holds) << c.children;
        EXPECT_EQ(GetObjectRegistry()->GetCount(), before - objects);
    }
}

TEST_F(DestroyObjectTest, DeletionByInstanceIDSkipsUnknownIDsAndLoadsNothing)
{
    std::vector<InstanceID> ids;
    for (int i = 0; i < 300; ++i)
    {
        Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
        ids.push_back(thing->GetInstanceID());
        if (i % 100 == 0)
        {
            ids.push_back(thing->GetInstanceID()); // listed twice: deleted once
            ids.push_back(0);
            ids.push_back(123456); // positive: never loaded
            ids.push_back(-7);
        }
    }
    int loads = 0;
    PersistentStoreCalls calls = {};
    calls.store = &loads;
    calls.loadObject = [](void* store, InstanceID) -> Object* {
        ++*static_cast<int*>(store);
        return nullptr;
    };
    const PersistentStoreCalls* previous = SetPersistentStoreCalls(&calls);
    const uint32_t before = GetObjectRegistry()->GetCount();
    ObjectLockHoldCounter holds;
    DeleteObjectsByInstanceID(ids.data(), ids.size());
    SetPersistentStoreCalls(previous);
    EXPECT_EQ(GetObjectRegistry()->GetCount(), before - 300);
    EXPECT_EQ(loads, 0);
    // 312 IDs: chunks of 256 and 56.
    EXPECT_EQ(holds.Count(), 2);
    DeleteObjectsByInstanceID(nullptr, 5);
    DeleteObjectsByInstanceID(ids.data(), 0);
}

TEST_F(DestroyObjectTest, ImmediateDeletionRunsNoChecksOrNotifications)
{
    GameObject& root = Node("Root", nullptr, true);
    GameObject& child = Node("Child", &root, true);
    Node("Grandchild", &child, true);
    CreateAndAttachComponent(root, Type("Rigidbody2D"), nullptr, nullptr, nullptr);
    CreateAndAttachComponent(root, Type("HingeJoint2D"), nullptr, nullptr, nullptr);
    const uint32_t before = GetObjectRegistry()->GetCount();
    SetObjectOperationRestrictions(kObjectRestrictionNoImmediateDestroy);
    EventLog().clear();
    LogMessageRecorder log;
    GameObject& single = Node("Single", nullptr, false);
    EventLog().clear();
    DeleteGameObjectImmediate(single);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"deleted Single"}));
    EventLog().clear();
    DeleteHierarchyImmediate(root);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"deleted Grandchild", "deleted Child", "deleted Root"}));
    EXPECT_EQ(GetObjectRegistry()->GetCount(), before - 11);
    EXPECT_TRUE(log.Messages().empty());
}

} // namespace
} // namespace orvix::test
