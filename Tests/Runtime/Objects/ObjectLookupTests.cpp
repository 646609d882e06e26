#include "Runtime/Objects/ObjectLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
// A stand-in for the persistent store: it "loads" the IDs it was told about
// and counts every call that reached it.
struct FakeStore
{
    std::vector<InstanceID> loadable;
    Object* pending = nullptr;
    InstanceID pendingID = 0;
    int loads = 0;
    int pendingLookups = 0;
    int availabilityQuestions = 0;

    static FakeStore& Of(void* store) { return *static_cast<FakeStore*>(store); }
    static Object* Load(void* store, InstanceID id)
    {
        FakeStore& self = Of(store);
        ++self.loads;
        if (std::find(self.loadable.begin(), self.loadable.end(), id) == self.loadable.end())
            return nullptr;
        return ProduceObject(nullptr, TestThing::GetClassType(), id, kMemBaseObject, kObjectCreateNormal);
    }
    static Object* ThreadSafe(void* store, InstanceID id) { return Load(store, id); }
    static Object* FindPending(void* store, InstanceID id)
    {
        FakeStore& self = Of(store);
        ++self.pendingLookups;
        return id == self.pendingID ? self.pending : nullptr;
    }
    static bool IsAvailable(void* store, InstanceID id)
    {
        FakeStore& self = Of(store);
        ++self.availabilityQuestions;
        return std::find(self.loadable.begin(), self.loadable.end(), id) != self.loadable.end();
    }
    static void MakeUnpersistent(void*, InstanceID, int32_t) {}
    static void ToPair(void*, InstanceID id, FileIDAndPathID& out) { out = {1, id * 10}; }
    static void ToID(void*, const FileIDAndPathID& pair, InstanceID& out)
    {
        out = static_cast<InstanceID>(pair.pathID / 10);
    }

    PersistentStoreCalls Calls()
    {
        return {this, &Load, &ThreadSafe, &FindPending, &IsAvailable, &MakeUnpersistent, &ToPair, &ToID};
    }
};

class ObjectLookupTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        m_Calls = m_Store.Calls();
        SetPersistentStoreCalls(&m_Calls);
    }
    FakeStore m_Store;
    PersistentStoreCalls m_Calls;
};

TEST_F(ObjectLookupTest, APPtrOfZeroIsNullWithoutLookingAtTheMap)
{
    // An entry under ID 0 would be found by any lookup that reached the map.
    TestThing unnamed(kMemTest, kObjectCreateNormal);
    GetObjectRegistry()->Insert(&unnamed);
    PPtr<TestThing> none;
    EXPECT_EQ(static_cast<TestThing*>(none), nullptr);
    EXPECT_EQ(m_Store.loads, 0);
    GetObjectRegistry()->Erase(0);
}

TEST_F(ObjectLookupTest, ADestroyedRunTimeIDIsNullWithoutReachingTheStore)
{
    Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    PPtr<TestThing> reference(thing->GetInstanceID());
    EXPECT_EQ(static_cast<TestThing*>(reference), thing);
    DestroySingleObject(thing);
    EXPECT_EQ(static_cast<TestThing*>(reference), nullptr);
    EXPECT_EQ(reference.operator->(), nullptr);
    EXPECT_EQ(InstanceIDToObject(reference.GetInstanceID(), false), nullptr);
    EXPECT_EQ(m_Store.loads, 0);
}

TEST_F(ObjectLookupTest, AnUnloadedPositiveIDIsLoadedOnceThenFoundInTheMap)
{
    m_Store.loadable = {5000};
    PPtr<TestThing> reference(5000);
    TestThing* loaded = reference;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 5000);
    EXPECT_EQ(m_Store.loads, 1);
    EXPECT_EQ(static_cast<TestThing*>(reference), loaded);
    EXPECT_EQ(InstanceIDToObject(5000, false), loaded);
    EXPECT_EQ(m_Store.loads, 1) << "the second dereference hits the map";
    EXPECT_EQ(static_cast<TestThing*>(PPtr<TestThing>(5002)), nullptr) << "no file holds it";
    EXPECT_EQ(LoadObjectByInstanceID(-4), nullptr);
    EXPECT_EQ(m_Store.loads, 2);
}

TEST_F(ObjectLookupTest, TheLockedThreadSafeLookupReturnsAPendingObjectAndNeverLoads)
{
    TestThing* pending = static_cast<TestThing*>(
        ProduceObject(nullptr, TestThing::GetClassType(), 6000, kMemBaseObject, kObjectCreateDeferRegistration));
    m_Store.pending = pending;
    m_Store.pendingID = 6000;
    m_Store.loadable = {6002};
    EXPECT_EQ(InstanceIDToObjectThreadSafe(6000, true), pending);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(6002, true), nullptr);
    EXPECT_EQ(m_Store.loads, 0);
    EXPECT_EQ(m_Store.pendingLookups, 2);
    EXPECT_NE(InstanceIDToObjectThreadSafe(6002, false), nullptr) << "without the lock it is the plain lookup";
    EXPECT_EQ(m_Store.loads, 1);
    DeleteObjectUnregistered(pending);
}

TEST_F(ObjectLookupTest, AvailabilityAsksTheStoreOnlyOnAMiss)
{
    Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    m_Store.loadable = {7000};
    EXPECT_TRUE(IsObjectAvailable(thing->GetInstanceID()));
    EXPECT_EQ(m_Store.availabilityQuestions, 0);
    EXPECT_TRUE(IsObjectAvailable(7000));
    EXPECT_FALSE(IsObjectAvailable(7002));
    EXPECT_EQ(m_Store.availabilityQuestions, 2);
}

TEST_F(ObjectLookupTest, FileAndPathConversionsGoThroughTheStore)
{
    FileIDAndPathID pair;
    InstanceIDToFileIDAndPathID(0, pair);
    EXPECT_EQ(pair.fileID, 0);
    EXPECT_EQ(pair.pathID, 0);
    InstanceIDToFileIDAndPathID(12, pair);
    EXPECT_EQ(pair.fileID, 1);
    EXPECT_EQ(pair.pathID, 120);
    InstanceID id = 99;
    FileIDAndPathIDToInstanceID({3, 0}, id);
    EXPECT_EQ(id, 0) << "a local ID of 0 is no object";
    FileIDAndPathIDToInstanceID({0, 40}, id);
    EXPECT_EQ(id, 4);
}

TEST_F(ObjectLookupTest, FindObjectsOfTypeSelectsByRangeAndSortsByID)
{
    std::vector<Object*> things, leaves, assets;
    for (int i = 0; i < 3; ++i)
    {
        things.push_back(ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        leaves.push_back(ProduceObject(nullptr, TestLeaf::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        assets.push_back(
            ProduceObject(nullptr, TestAsset::GetClassType(), 100 + 2 * i, kMemBaseObject, kObjectCreateNormal));
    }
    const struct
    {
        const char* name;
        const TypeRecord* type;
        size_t count;
    } cases[] = {
        {"Object", Object::GetClassType(), 9},
        {"TestThing (with its leaves)", TestThing::GetClassType(), 6},
        {"TestLeaf", TestLeaf::GetClassType(), 3},
        {"NamedObject", NamedObject::GetClassType(), 3},
        {"null", nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Object*> found(kMemTest);
        FindObjectsOfType(c.type, found, true);
        ASSERT_EQ(found.size(), c.count);
        for (size_t i = 1; i < found.size(); ++i)
            EXPECT_LT(found[i - 1]->GetInstanceID(), found[i]->GetInstanceID());
        dynamic_array<InstanceID> ids(kMemTest);
        FindObjectIDsOfType(c.type, ids, true);
        ASSERT_EQ(ids.size(), c.count);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], found[i]->GetInstanceID());
        if (c.type == Object::GetClassType())
        {
            EXPECT_LT(found[0]->GetInstanceID(), 0) << "run-time objects come first";
            EXPECT_GT(found[found.size() - 1]->GetInstanceID(), 0);
        }
    }
    dynamic_array<Object*> leavesOnly(kMemTest);
    FindObjectsOfType(TestLeaf::GetClassType(), leavesOnly, false);
    for (Object* object : leavesOnly)
        EXPECT_EQ(object->GetType(), TestLeaf::GetClassType());

    dynamic_array<Object*> mixed(kMemTest);
    mixed.push_back(nullptr);
    FindObjectsOfTypes(mixed, TestLeaf::GetClassType(), TestThing::GetClassType(), NamedObject::GetClassType(),
                       static_cast<const TypeRecord*>(nullptr));
    EXPECT_EQ(mixed.size(), 10u) << "appended once each, after what the array held";
    dynamic_array<InstanceID> mixedIDs(kMemTest);
    FindObjectIDsOfTypes(mixedIDs, TestAsset::GetClassType(), static_cast<const TypeRecord*>(nullptr));
    EXPECT_EQ(mixedIDs.size(), 3u);
}

TEST_F(ObjectLookupTest, DropLoadedInstanceIDsZeroesEveryIDTheMapHolds)
{
    Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    // An entry whose object is null still counts as loaded.
    TestThing holder(kMemTest, kObjectCreateNormal);
    holder.SetInstanceID(8000);
    GetObjectRegistry()->Insert(&holder);
    InstanceID ids[] = {thing->GetInstanceID(), 8000, 8002, -3};
    DropLoadedInstanceIDs(ids, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 8002);
    EXPECT_EQ(ids[3], -3);
    GetObjectRegistry()->Erase(8000);
}

// Main-thread lookups read without the lock while another thread produces
// objects under it and grows the map; run under ThreadSanitizer to check.
TEST_F(ObjectLookupTest, MainThreadLookupsSurviveProductionAndGrowthOnAnotherThread)
{
    SetPersistentStoreCalls(nullptr);
    std::vector<Object*> early;
    for (int i = 0; i < 64; ++i)
        early.push_back(ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    constexpr int kProduced = 200000; // more than the first table takes: it grows
    std::vector<InstanceID> producedIDs(kProduced);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kProduced; ++i)
        {
            LockObjectRegistry();
            Object* made =
                ProduceObject(nullptr, TestLeaf::GetClassType(), 0, kMemBaseObject, kObjectCreateRegistryLocked);
            producedIDs[static_cast<size_t>(i)] = made->GetInstanceID();
            UnlockObjectRegistry();
        }
        done.store(true, std::memory_order_release);
    });
    int rounds = 0;
    while (!done.load(std::memory_order_acquire) || rounds < 3)
    {
        for (Object* object : early)
        {
            ASSERT_EQ(FindInObjectRegistry(object->GetInstanceID()), object);
            PPtr<TestThing> reference(object->GetInstanceID());
            ASSERT_EQ(static_cast<TestThing*>(reference), object);
        }
        dynamic_array<Object*> things(kMemTest);
        FindObjectsOfType(TestThing::GetClassType(), things, false);
        ASSERT_GE(things.size(), early.size());
        ++rounds;
    }
    producer.join();
    EXPECT_GT(GetObjectRegistry()->GetCapacity(), ObjectRegistry::kInitialCapacity);
    for (InstanceID id : producedIDs)
        ASSERT_NE(FindInObjectRegistry(id), nullptr);
}
} // namespace
} // namespace orvix::test
