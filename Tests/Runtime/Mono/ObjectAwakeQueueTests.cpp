// The script group's sort over many queued objects: the order that AwakeAll
// leaves in the group and wakes in is the one CompareByExecutionOrder gives,
// over the whole range of orders and instance IDs, with objects destroyed
// between queueing and waking.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
std::vector<InstanceID>& Awoken()
{
    static std::vector<InstanceID> s_Awoken;
    return s_Awoken;
}

// Records its Awake and destroys the objects it is told to then.
class RecordingAwake : public EditorExtension
{
public:
    RecordingAwake(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    void AwakeAfterLoad(int32_t) override
    {
        Awoken().push_back(GetInstanceID());
        for (InstanceID victim : destroysOnAwake)
        {
            if (Object* object = FindInObjectRegistry(victim))
                DestroySingleObject(object);
        }
    }
    std::vector<InstanceID> destroysOnAwake;
};

// Distinct types, so that each takes its own order in the table.
template<int N> class OrderedObject : public RecordingAwake
{
public:
    OrderedObject(MemoryLabel label, ObjectCreationMode mode) : RecordingAwake(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Type; }
    static const TypeRecord* GetClassType() { return &s_Type; }
    static void Register()
    {
        TypeRegistrationDescriptor descriptor = {};
        descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
        descriptor.init.base = EditorExtension::GetClassType();
        descriptor.init.factory = &ProduceObjectOfClass<OrderedObject<N>>;
        descriptor.init.className = kNames[N];
        descriptor.init.module = "Core";
        descriptor.init.persistentTypeID = 9800 + N;
        descriptor.init.size = static_cast<int32_t>(sizeof(OrderedObject<N>));
        descriptor.type = &s_Type;
        RegisterType(descriptor);
    }

    static TypeRecord s_Type;
    static constexpr const char* kNames[] = {"OrderedA", "OrderedB", "OrderedC", "OrderedD", "OrderedE"};
};
template<int N> TypeRecord OrderedObject<N>::s_Type = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr int kTypes = 5;

class ObjectAwakeQueueTest : public ::testing::Test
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
        OrderedObject<0>::Register();
        OrderedObject<1>::Register();
        OrderedObject<2>::Register();
        OrderedObject<3>::Register();
        OrderedObject<4>::Register();
        GetTypeRegistry()->InitializeAllTypes();
        // The object model's start-up installs the awake queue's lookup.
        GetTypeRegistry()->CallInitializeCallbacks();
        ExecutionOrderTable::Create(GetTypeTable().count);
        Awoken().clear();
    }
    void TearDown() override
    {
        ExecutionOrderTable::Destroy();
        GetTypeRegistry()->CallCleanupCallbacks();
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    static const TypeRecord* TypeOf(int n)
    {
        const TypeRecord* types[kTypes] = {OrderedObject<0>::GetClassType(), OrderedObject<1>::GetClassType(),
                                           OrderedObject<2>::GetClassType(), OrderedObject<3>::GetClassType(),
                                           OrderedObject<4>::GetClassType()};
        return types[n % kTypes];
    }
    static Object* Produce(int n, InstanceID id)
    {
        Object* object = ProduceObject(TypeOf(n), TypeOf(n), id, kMemBaseObject, kObjectCreateNormal);
        EXPECT_NE(object, nullptr);
        return object;
    }
};

TEST_F(ObjectAwakeQueueTest, ManyScriptGroupObjectsWakeInTheOrderTheComparisonGives)
{
    // The extremes of both halves of the order: the lowest order first, the
    // highest instance ID first among equal orders.
    const int32_t orders[kTypes] = {INT_MIN, -100, 0, 100, INT_MAX};
    for (int n = 0; n < kTypes; ++n)
        ExecutionOrderTable::SetTypeOrder(TypeOf(n), kAwakeBucketMonoBehaviour, orders[n]);
    std::vector<Object*> objects;
    for (int i = 0; i < 400; ++i)
        objects.push_back(Produce(i * 7 % kTypes, 0));
    for (InstanceID id : {INT_MAX, 2000000001, 5, -1999999999, -INT_MAX})
    {
        for (int type = 0; type < kTypes; type += 2)
            objects.push_back(Produce(type, id - 2 * type * (id > 0 ? 1 : -1)));
    }
    std::mt19937 random(3);
    std::shuffle(objects.begin(), objects.end(), random);
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : objects)
    {
        ASSERT_NE(object, nullptr);
        queue.Add(*object);
    }
    ASSERT_EQ(queue.GetBucket(kAwakeBucketMonoBehaviour).size(), objects.size());
    // Gone before they wake: still sorted by their type's order, not awoken.
    std::vector<InstanceID> destroyed;
    for (size_t i = 0; i < objects.size(); i += 37)
    {
        destroyed.push_back(objects[i]->GetInstanceID());
        DestroySingleObject(objects[i]);
    }

    std::vector<AwakeQueueItem> expected(queue.GetBucket(kAwakeBucketMonoBehaviour).begin(),
                                         queue.GetBucket(kAwakeBucketMonoBehaviour).end());
    std::sort(expected.begin(), expected.end(), &CompareByExecutionOrder);
    std::vector<InstanceID> expectedIDs;
    std::vector<InstanceID> expectedAwoken;
    for (const AwakeQueueItem& item : expected)
    {
        expectedIDs.push_back(item.instanceID);
        if (std::find(destroyed.begin(), destroyed.end(), item.instanceID) == destroyed.end())
            expectedAwoken.push_back(item.instanceID);
    }

    queue.AwakeAll(8, false);
    std::vector<InstanceID> sortedIDs;
    for (const AwakeQueueItem& item : queue.GetBucket(kAwakeBucketMonoBehaviour))
        sortedIDs.push_back(item.instanceID);
    EXPECT_EQ(sortedIDs, expectedIDs);
    EXPECT_EQ(Awoken(), expectedAwoken);
    ASSERT_FALSE(expectedIDs.empty());
    EXPECT_EQ(expectedIDs.front(), INT_MAX) << "the lowest order's highest instance ID";
}
// The objects the sort found are woken without a second lookup only while
// nothing is destroyed: one Awake that destroys later elements of the group
// (and one already awoken) leaves those out and every other still wakes.
TEST_F(ObjectAwakeQueueTest, ScriptGroupObjectsDestroyedByAnEarlierAwakeOfTheGroupAreSkipped)
{
    const int32_t orders[kTypes] = {-300, -1, 0, 7, 900};
    for (int n = 0; n < kTypes; ++n)
        ExecutionOrderTable::SetTypeOrder(TypeOf(n), kAwakeBucketMonoBehaviour, orders[n]);
    std::vector<Object*> objects;
    for (int i = 0; i < 200; ++i)
        objects.push_back(Produce(i * 3 % kTypes, 0));
    std::mt19937 random(11);
    std::shuffle(objects.begin(), objects.end(), random);
    ObjectAwakeQueue queue(kMemTempAlloc);
    for (Object* object : objects)
        queue.Add(*object);
    std::vector<AwakeQueueItem> sorted(queue.GetBucket(kAwakeBucketMonoBehaviour).begin(),
                                       queue.GetBucket(kAwakeBucketMonoBehaviour).end());
    std::sort(sorted.begin(), sorted.end(), &CompareByExecutionOrder);
    auto at = [&](size_t place) { return static_cast<RecordingAwake*>(sorted[place].object); };
    at(10)->destroysOnAwake = {sorted[11].instanceID, sorted[50].instanceID, sorted[150].instanceID,
                               sorted[5].instanceID};
    at(60)->destroysOnAwake = {sorted[61].instanceID};
    std::vector<InstanceID> expected;
    for (size_t place = 0; place < sorted.size(); ++place)
    {
        if (place != 11 && place != 50 && place != 150 && place != 61)
            expected.push_back(sorted[place].instanceID);
    }
    queue.AwakeAll(8, false);
    EXPECT_EQ(Awoken(), expected);
}
} // namespace
