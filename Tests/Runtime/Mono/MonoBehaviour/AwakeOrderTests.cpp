// The awake queue's groups and orders and the execution-order table, over the
// real object model with script components that carry stand-in scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Mono/MonoBehaviour/FakeScripts.h"

namespace
{
using orvix::test::FakeScript;
using orvix::test::GiveFakeScript;

struct AwakeRecord
{
    InstanceID id;
    int32_t mode;
    uint32_t restrictions;
};

std::vector<AwakeRecord>& Awoken()
{
    static std::vector<AwakeRecord> s_Awoken;
    return s_Awoken;
}

// Recorded objects of distinct types, so that each can be given its own
// load group and order in the table; one may destroy another when it wakes.
template<int N> class RecordingObject : public EditorExtension
{
public:
    RecordingObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Type; }
    static const TypeRecord* GetClassType() { return &s_Type; }
    void AwakeAfterLoad(int32_t mode) override
    {
        Awoken().push_back({GetInstanceID(), mode, GetObjectOperationRestrictions()});
        if (Object* victim = FindInObjectRegistry(destroysOnAwake))
            DestroySingleObject(victim);
    }
    static void Register()
    {
        TypeRegistrationDescriptor descriptor = {};
        descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        descriptor.init.base = EditorExtension::GetClassType();
        descriptor.init.factory = &ProduceObjectOfClass<RecordingObject<N>>;
        descriptor.init.className = kNames[N];
        descriptor.init.module = "Core";
        descriptor.init.persistentTypeID = 9700 + N;
        descriptor.init.size = static_cast<int32_t>(sizeof(RecordingObject<N>));
        descriptor.type = &s_Type;
        RegisterType(descriptor);
    }

    InstanceID destroysOnAwake = 0;
    static TypeRecord s_Type;
    static constexpr const char* kNames[] = {"RecordingA", "RecordingB", "RecordingC", "RecordingD", "RecordingE"};
};
template<int N> TypeRecord RecordingObject<N>::s_Type = ORVIX_UNREGISTERED_TYPE_RECORD;

class AwakeOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterGameManagerClasses();
        RegisterTransformClass();
        RegisterBehaviourClass();
        RegisterMonoBehaviourClass();
        RecordingObject<0>::Register();
        RecordingObject<1>::Register();
        RecordingObject<2>::Register();
        RecordingObject<3>::Register();
        RecordingObject<4>::Register();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        // What engine start-up does with the hooks the player installs.
        InstallScriptExecutionOrderHooks();
        GetEngineLifecycleHooks().createScriptExecutionOrderTable();
        Awoken().clear();
    }
    void TearDown() override
    {
        GetEngineLifecycleHooks().destroyScriptExecutionOrderTable();
        GetTypeRegistry()->CallCleanupCallbacks();
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    template<class T> static T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }
    static MonoBehaviour& Scripted(int32_t order)
    {
        MonoBehaviour& behaviour = Produce<MonoBehaviour>();
        FakeScript script;
        script.executionOrder = order;
        GiveFakeScript(behaviour, script);
        return behaviour;
    }
    static std::vector<InstanceID> AwokenIDs()
    {
        std::vector<InstanceID> ids;
        for (const AwakeRecord& record : Awoken())
            ids.push_back(record.id);
        return ids;
    }
    static std::vector<InstanceID> BucketIDs(const ObjectAwakeQueue& queue, int32_t bucket)
    {
        std::vector<InstanceID> ids;
        for (const AwakeQueueItem& item : queue.GetBucket(bucket))
            ids.push_back(item.instanceID);
        return ids;
    }
};

TEST_F(AwakeOrderTest, TheTableStartsUnsetForEveryRegisteredType)
{
    const dynamic_array<ExecutionOrderEntry>* table = GetExecutionOrderTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->size(), GetTypeTable().count);
    for (const ExecutionOrderEntry& entry : *table)
    {
        EXPECT_EQ(entry.loadGroup, kLoadGroupNotSet);
        EXPECT_EQ(entry.executionOrder, 0);
    }
    GetEngineLifecycleHooks().destroyScriptExecutionOrderTable();
    EXPECT_EQ(GetExecutionOrderTable(), nullptr);
    EXPECT_EQ(ExecutionOrderTable::GetLoadGroup(GameObject::GetClassType()), kLoadGroupNotSet);
    GetEngineLifecycleHooks().createScriptExecutionOrderTable();
}

TEST_F(AwakeOrderTest, LoadGroupsComeFromTheTableFirstThenFromTheClass)
{
    // Stand-ins for the physics, animation and navigation types, placed the
    // way their class initialisers place them.
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kAwakeBucketRigidbody, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<1>::GetClassType(), kAwakeBucketCollider2D, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<2>::GetClassType(), kAwakeBucketAnimator, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<3>::GetClassType(), kAwakeBucketMonoBehaviour, -100);
    struct Case
    {
        const TypeRecord* type;
        int32_t group;
    };
    const Case cases[] = {
        {GameManager::GetClassType(), kAwakeBucketGameManager},
        {GameObject::GetClassType(), kAwakeBucketGameObject},
        {Transform::GetClassType(), kAwakeBucketTransform},
        {RecordingObject<0>::GetClassType(), kAwakeBucketRigidbody},
        {RecordingObject<1>::GetClassType(), kAwakeBucketCollider2D},
        {RecordingObject<2>::GetClassType(), kAwakeBucketAnimator},
        {RecordingObject<3>::GetClassType(), kAwakeBucketMonoBehaviour},
        {RecordingObject<4>::GetClassType(), kAwakeBucketOtherObject},
        {Behaviour::GetClassType(), kAwakeBucketOtherComponent},
        {MonoBehaviour::GetClassType(), kAwakeBucketMonoBehaviour},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type->className);
        EXPECT_EQ(ObjectAwakeQueue::ComputeLoadGroup(c.type), c.group);
    }
}

TEST_F(AwakeOrderTest, AHierarchyWakesGroupByGroupWithScriptsLast)
{
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kAwakeBucketRigidbody, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<1>::GetClassType(), kAwakeBucketCollider2D, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<2>::GetClassType(), kAwakeBucketAnimator, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<3>::GetClassType(), kAwakeBucketGameObject, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<4>::GetClassType(), kAwakeBucketTransform, 0);
    // Added backwards: the groups, not the adding, decide.
    Object& animator = Produce<RecordingObject<2>>();
    Object& collider = Produce<RecordingObject<1>>();
    Object& rigidbody = Produce<RecordingObject<0>>();
    Object& transform = Produce<RecordingObject<4>>();
    Object& gameObject = Produce<RecordingObject<3>>();
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : {&animator, &collider, &rigidbody, &transform, &gameObject})
        queue.Add(*object);
    queue.AwakeAll(8, false);
    EXPECT_EQ(AwokenIDs(), (std::vector<InstanceID>{gameObject.GetInstanceID(), transform.GetInstanceID(),
                                                   rigidbody.GetInstanceID(), collider.GetInstanceID(),
                                                   animator.GetInstanceID()}));
    for (const AwakeRecord& record : Awoken())
        EXPECT_EQ(record.mode, 8);
}

TEST_F(AwakeOrderTest, ScriptsWakeByOrderThenFromTheHighestInstanceID)
{
    // The navigation agent's placement: with the scripts, before order 0.
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kAwakeBucketMonoBehaviour, -50);
    MonoBehaviour& first = Scripted(0);
    MonoBehaviour& early = Scripted(-100);
    MonoBehaviour& second = Scripted(0);
    MonoBehaviour& late = Scripted(10);
    Object& agent = Produce<RecordingObject<0>>();
    const bool firstIsHigher = first.GetInstanceID() > second.GetInstanceID();
    MonoBehaviour& highID = firstIsHigher ? first : second;
    MonoBehaviour& lowID = firstIsHigher ? second : first;
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : {static_cast<Object*>(&late), static_cast<Object*>(&lowID), &agent,
                           static_cast<Object*>(&highID), static_cast<Object*>(&early)})
        queue.Add(*object);
    queue.AwakeAll(4, false);
    EXPECT_EQ(BucketIDs(queue, kAwakeBucketMonoBehaviour),
              (std::vector<InstanceID>{early.GetInstanceID(), agent.GetInstanceID(), highID.GetInstanceID(),
                                       lowID.GetInstanceID(), late.GetInstanceID()}));
    EXPECT_EQ(AwokenIDs(), std::vector<InstanceID>{agent.GetInstanceID()});
}

TEST_F(AwakeOrderTest, TheLoadingOrderAscendsAndRestrictsWhileGameObjectsWake)
{
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kAwakeBucketGameObject, 0);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<1>::GetClassType(), kAwakeBucketMonoBehaviour, 50);
    ExecutionOrderTable::SetTypeOrder(RecordingObject<2>::GetClassType(), kAwakeBucketMonoBehaviour, -50);
    Object& scriptLate = Produce<RecordingObject<1>>();
    Object& gameObjectA = Produce<RecordingObject<0>>();
    Object& scriptEarly = Produce<RecordingObject<2>>();
    Object& gameObjectB = Produce<RecordingObject<0>>();
    Object& other = Produce<RecordingObject<3>>();
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : {&scriptEarly, &other, &gameObjectB, &scriptLate, &gameObjectA})
        queue.Add(*object);
    SetObjectOperationRestrictions(1);
    queue.AwakeAllInInstanceIDOrder();
    EXPECT_EQ(GetObjectOperationRestrictions(), 1u) << "restored after the game objects";
    SetObjectOperationRestrictions(0);
    std::vector<InstanceID> gameObjects = {gameObjectA.GetInstanceID(), gameObjectB.GetInstanceID()};
    std::vector<InstanceID> scripts = {scriptLate.GetInstanceID(), scriptEarly.GetInstanceID()};
    std::sort(gameObjects.begin(), gameObjects.end());
    std::sort(scripts.begin(), scripts.end());
    EXPECT_EQ(AwokenIDs(),
              (std::vector<InstanceID>{gameObjects[0], gameObjects[1], other.GetInstanceID(), scripts[0], scripts[1]}))
        << "ascending IDs in every group, whatever the orders";
    const std::vector<uint32_t> expected = {4, 4, 1, 1, 1};
    for (size_t i = 0; i < Awoken().size(); ++i)
    {
        EXPECT_EQ(Awoken()[i].mode, 3);
        EXPECT_EQ(Awoken()[i].restrictions, expected[i]) << i;
    }
}

TEST_F(AwakeOrderTest, AnObjectDestroyedByAnEarlierAwakeIsSkipped)
{
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kAwakeBucketGameObject, 0);
    auto& killer = Produce<RecordingObject<0>>();
    auto& victim = Produce<RecordingObject<1>>();
    auto& survivor = Produce<RecordingObject<1>>();
    killer.destroysOnAwake = victim.GetInstanceID();
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(victim);
    queue.Add(survivor);
    queue.Add(killer);
    queue.AwakeAll(4, false);
    EXPECT_EQ(AwokenIDs(), (std::vector<InstanceID>{killer.GetInstanceID(), survivor.GetInstanceID()}));
}

TEST_F(AwakeOrderTest, RegisterObjectsPublishesUnregisteredObjects)
{
    Object* object = ProduceObject(RecordingObject<4>::GetClassType(), RecordingObject<4>::GetClassType(), 0,
                                   kMemBaseObject, kObjectCreateNormal);
    ASSERT_NE(object, nullptr);
    const InstanceID id = object->GetInstanceID();
    // Taken out of the map the way a loaded object waits outside it.
    GetObjectRegistry()->Erase(id);
    ASSERT_EQ(FindInObjectRegistry(id), nullptr);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*object);
    queue.RegisterObjects();
    EXPECT_EQ(FindInObjectRegistry(id), object);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST_F(AwakeOrderTest, ExecutionOrdersOfScriptsNativeObjectsAndMissingIDs)
{
    ExecutionOrderTable::SetTypeOrder(RecordingObject<0>::GetClassType(), kLoadGroupNotSet, 7);
    MonoBehaviour& early = Scripted(-50);
    MonoBehaviour& late = Scripted(10);
    MonoBehaviour& unscripted = Produce<MonoBehaviour>();
    Object& native = Produce<RecordingObject<1>>();
    Object& ordered = Produce<RecordingObject<0>>();
    struct Case
    {
        InstanceID id;
        int32_t order;
    };
    const Case cases[] = {
        {early.GetInstanceID(), -50}, {late.GetInstanceID(), 10}, {unscripted.GetInstanceID(), 0},
        {native.GetInstanceID(), 0},  {ordered.GetInstanceID(), 7}, {0, 0},
        {987654, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetExecutionOrderForInstanceID(c.id), c.order) << c.id;
    EXPECT_EQ(GetExecutionOrderForObject(0, RecordingObject<0>::GetClassType()), 7);
    EXPECT_EQ(GetExecutionOrderForObject(early.GetInstanceID(), RecordingObject<0>::GetClassType()), -50);
    EXPECT_EQ(GetExecutionOrderForObject(987654, RecordingObject<0>::GetClassType()), 7);
    EXPECT_TRUE(CompareExecutionOrder(early.GetInstanceID(), native.GetInstanceID()));
    EXPECT_TRUE(CompareExecutionOrder(native.GetInstanceID(), late.GetInstanceID()));
    EXPECT_FALSE(CompareExecutionOrder(late.GetInstanceID(), native.GetInstanceID()));
    EXPECT_FALSE(CompareExecutionOrder(native.GetInstanceID(), unscripted.GetInstanceID())) << "strict";
    early.SetScriptCache(nullptr);
    late.SetScriptCache(nullptr);
}
} // namespace
