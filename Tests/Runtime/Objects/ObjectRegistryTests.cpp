#include "Runtime/Objects/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/EventList.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
using ObjectRegistryTest = ObjectWorldTest;

TestThing* ProduceThing(InstanceID id = 0, ObjectCreationMode mode = kObjectCreateNormal)
{
    return static_cast<TestThing*>(
        ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), id, kMemBaseObject, mode));
}

TEST_F(ObjectRegistryTest, RunTimeIDsCountDownByTwoFromMinusTwelve)
{
    SetInstanceIDCounter(-10);
    std::vector<TestThing*> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(ProduceThing());
    EXPECT_EQ(made[0]->GetInstanceID(), -12);
    EXPECT_EQ(made[1]->GetInstanceID(), -14);
    EXPECT_EQ(made[999]->GetInstanceID(), -2010);
    EXPECT_EQ(GetInstanceIDCounter(), -2010);
    for (TestThing* thing : made)
        DestroySingleObject(thing);
}

TEST_F(ObjectRegistryTest, TheHeaderKeepsTheIDAtOffsetEightAndItsBitFields)
{
    TestThing unregistered(kMemTest, kObjectCreateNormal);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&unregistered);
    unregistered.SetInstanceID(0x12345678);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(bytes + 8), 0x12345678) << "managed code reads the ID at byte 8";
    EXPECT_EQ(unregistered.GetCachedTypeIndex(), 0x7FFu);
    EXPECT_EQ(unregistered.GetMemoryLabel(), kMemTest);
    EXPECT_EQ(sizeof(Object), 48u);

    const struct
    {
        uint32_t flags;
        uint32_t stored;
    } cases[] = {{0, 0}, {1, 1}, {0x7F, 0x7F}, {0x80, 0}, {0xFF, 0x7F}, {0x55, 0x55}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        unregistered.SetHideFlags(c.flags);
        EXPECT_EQ(unregistered.GetHideFlags(), c.stored);
        EXPECT_EQ((unregistered.GetHeaderWord() >> 13) & 0x7F, c.stored);
        EXPECT_EQ(unregistered.GetMemoryLabel(), kMemTest) << "the label bits stay";
        EXPECT_EQ(unregistered.GetCachedTypeIndex(), 0x7FFu) << "the type index bits stay";
        EXPECT_FALSE(unregistered.IsPersistent());
    }
    unregistered.CacheTypeIndex();
    EXPECT_EQ(unregistered.GetCachedTypeIndex(), TestThing::GetClassType()->typeIndex);
    EXPECT_EQ(unregistered.GetHideFlags(), 0x55u);
}

TEST(ObjectRegistryMapTest, AFreshMapGrowsOnlyWhenItsInsertionsAreUsedUp)
{
    ObjectRegistry map(kMemBaseObject, ObjectRegistry::kInitialCapacity);
    EXPECT_EQ(map.GetCapacity(), 262144u);
    EXPECT_EQ(map.GetInsertionsLeft(), 174762u);
    std::vector<TestThing> objects;
    objects.reserve(174763);
    for (int i = 0; i < 174763; ++i)
    {
        objects.emplace_back(kMemTest, kObjectCreateNormal);
        objects.back().SetInstanceID(-2 * (i + 1));
    }
    for (int i = 0; i < 174762; ++i)
        ASSERT_TRUE(map.Insert(&objects[static_cast<size_t>(i)]));
    EXPECT_EQ(map.GetCapacity(), 262144u);
    EXPECT_EQ(map.GetInsertionsLeft(), 0u);
    ASSERT_TRUE(map.Insert(&objects.back()));
    EXPECT_EQ(map.GetCapacity(), 524288u);
    EXPECT_EQ(map.GetInsertionsLeft(), 174762u);
    EXPECT_EQ(map.GetCount(), 174763u);
    for (int i = 0; i < 174763; i += 997)
        EXPECT_EQ(map.Find(objects[static_cast<size_t>(i)].GetInstanceID()), &objects[static_cast<size_t>(i)]);
}

TEST(ObjectRegistryMapTest, EraseAndInsertChurnKeepsTheMapAtItsSizeAndEveryLiveObjectFound)
{
    // On the main thread, so the tables each rebuild replaces are freed as it goes
    // (the sanitizer build sees any lookup that lands on a freed one).
    const pthread_t previousMain = GetMainThreadID();
    SetMainThreadID(pthread_self());
    ObjectRegistry map(kMemBaseObject, 64);
    std::vector<TestThing> objects;
    constexpr int kLive = 16;
    constexpr int kMore = 40;
    objects.reserve(kLive + kMore);
    for (int i = 0; i < kLive; ++i)
        objects.emplace_back(kMemTest, kObjectCreateNormal);
    InstanceID next = -12;
    for (int round = 0; round < 20000; ++round)
    {
        TestThing& thing = objects[static_cast<size_t>(round % kLive)];
        if (round >= kLive)
            map.Erase(thing.GetInstanceID());
        thing.SetInstanceID(next);
        next -= 2;
        ASSERT_TRUE(map.Insert(&thing));
        if (round % 997 != 0)
            continue;
        for (const TestThing& live : objects)
        {
            if (live.GetInstanceID() != 0)
            {
                EXPECT_EQ(map.Find(live.GetInstanceID()), &live);
            }
        }
    }
    EXPECT_EQ(map.GetCount(), static_cast<uint32_t>(kLive));
    EXPECT_EQ(map.GetCapacity(), 64u) << "deleted slots are dropped at the same size";
    // A map whose live entries fill a third of it still doubles.
    for (int i = 0; i < kMore; ++i)
    {
        objects.emplace_back(kMemTest, kObjectCreateNormal);
        objects.back().SetInstanceID(next);
        next -= 2;
    }
    for (size_t i = kLive; i < objects.size(); ++i)
        ASSERT_TRUE(map.Insert(&objects[i]));
    EXPECT_EQ(map.GetCapacity(), 128u);
    for (const TestThing& live : objects)
        EXPECT_EQ(map.Find(live.GetInstanceID()), &live);
    SetMainThreadID(previousMain);
}

TEST(ObjectRegistryMapTest, ATableReplacedOffTheMainThreadStaysUntilAMainThreadWriteFreesIt)
{
    // Growth off the main thread keeps the replaced table for lock-free
    // readers. Churn off the main thread must keep it and still find every
    // object; the first erasure or insertion on the main thread frees it.
    const pthread_t previousMain = GetMainThreadID();
    struct Case
    {
        const char* name;
        bool byErasure;
    };
    for (const Case& c : {Case{"erasure", true}, Case{"insertion", false}})
    {
        SetMainThreadID(0);
        ObjectRegistry map(kMemBaseObject, 64);
        std::vector<TestThing> objects;
        objects.reserve(44);
        InstanceID next = -12;
        for (int i = 0; i < 44; ++i)
        {
            objects.emplace_back(kMemTest, kObjectCreateNormal);
            objects.back().SetInstanceID(next);
            next -= 2;
        }
        for (int i = 0; i < 43; ++i)
            ASSERT_TRUE(map.Insert(&objects[static_cast<size_t>(i)])) << c.name;
        ASSERT_EQ(map.GetCapacity(), 128u) << c.name;
        ScopedFreeRecord freed;
        for (int round = 0; round < 30; ++round)
        {
            TestThing& thing = objects[static_cast<size_t>(round % 43)];
            map.Erase(thing.GetInstanceID());
            thing.SetInstanceID(next);
            next -= 2;
            ASSERT_TRUE(map.Insert(&thing)) << c.name;
            for (int i = 0; i < 43; ++i)
                ASSERT_EQ(map.Find(objects[static_cast<size_t>(i)].GetInstanceID()), &objects[static_cast<size_t>(i)])
                    << c.name << " round " << round;
        }
        EXPECT_EQ(map.GetCount(), 43u) << c.name;
        EXPECT_EQ(map.GetErasureCount(), 30u) << c.name;
        EXPECT_EQ(map.GetCapacity(), 128u) << c.name;
        EXPECT_TRUE(freed.frees.empty()) << c.name << ": the replaced table is kept off the main thread";

        SetMainThreadID(pthread_self());
        if (c.byErasure)
            map.Erase(objects[0].GetInstanceID());
        else
            ASSERT_TRUE(map.Insert(&objects[43]));
        ASSERT_EQ(freed.frees.size(), 1u) << c.name << " on the main thread frees the replaced table";
        EXPECT_EQ(freed.frees[0].second, kMemBaseObject) << c.name;
        EXPECT_EQ(map.GetCount(), c.byErasure ? 42u : 44u) << c.name;
        for (size_t i = c.byErasure ? 1 : 0; i < (c.byErasure ? 43u : 44u); ++i)
            EXPECT_EQ(map.Find(objects[i].GetInstanceID()), &objects[i]) << c.name;
    }
    SetMainThreadID(previousMain);
}

TEST(ObjectRegistryMapTest, ChurnKeepsTheErasedSlotsThatALiveEntrysProbePathCrosses)
{
    // Two IDs with one home slot: the second lands past the first, whose
    // erasure leaves a deleted slot on the second's path. Churn on other IDs
    // then uses up the insertions, and the map recovers them at its size.
    ObjectRegistry map(kMemBaseObject, 64);
    std::vector<TestThing> objects;
    objects.reserve(8);
    for (int i = 0; i < 8; ++i)
        objects.emplace_back(kMemTest, kObjectCreateNormal);
    TestThing& first = objects[0];
    TestThing& second = objects[1];
    first.SetInstanceID(2);
    const uint32_t home = (HashInstanceID(2u) & (63 * 8)) / 8;
    InstanceID sharing = 4;
    while ((HashInstanceID(static_cast<uint32_t>(sharing)) & (63 * 8)) / 8 != home)
        sharing += 2;
    second.SetInstanceID(sharing);
    ASSERT_TRUE(map.Insert(&first));
    ASSERT_TRUE(map.Insert(&second));
    map.Erase(2);

    InstanceID next = -12;
    const uint32_t startingInsertions = map.GetInsertionsLeft();
    bool recovered = false;
    for (int round = 0; round < 2000; ++round)
    {
        TestThing& thing = objects[2 + static_cast<size_t>(round % 6)];
        if (round >= 6)
            map.Erase(thing.GetInstanceID());
        thing.SetInstanceID(next);
        next -= 2;
        const uint32_t before = map.GetInsertionsLeft();
        ASSERT_TRUE(map.Insert(&thing));
        recovered = recovered || map.GetInsertionsLeft() > before;
        ASSERT_EQ(map.Find(sharing), &second) << "round " << round;
        ASSERT_EQ(map.Find(2), nullptr);
    }
    EXPECT_TRUE(recovered) << "the churn used up " << startingInsertions << " insertions and got them back";
    EXPECT_EQ(map.GetCapacity(), 64u);
    EXPECT_EQ(map.GetCount(), 7u);
    for (size_t i = 1; i < objects.size(); ++i)
        EXPECT_EQ(map.Find(objects[i].GetInstanceID()), &objects[i]);
}

TEST(ObjectRegistryMapTest, ChurnAtMoreThanAThirdLiveKeepsTheTableAndFindsEveryObject)
{
    // Live entries past a third of the capacity: each erasure must give its
    // slot back, or the churn would use up the insertions and double the map.
    ObjectRegistry map(kMemBaseObject, 64);
    std::vector<TestThing> objects;
    constexpr int kLive = 24;
    objects.reserve(kLive);
    for (int i = 0; i < kLive; ++i)
        objects.emplace_back(kMemTest, kObjectCreateNormal);
    InstanceID next = -12;
    for (int round = 0; round < 30000; ++round)
    {
        TestThing& thing = objects[static_cast<size_t>(round % kLive)];
        if (round >= kLive)
        {
            map.Erase(thing.GetInstanceID());
            ASSERT_EQ(map.Find(thing.GetInstanceID()), nullptr);
        }
        thing.SetInstanceID(next);
        next -= 2;
        ASSERT_TRUE(map.Insert(&thing));
        ASSERT_EQ(map.GetCapacity(), 64u) << "round " << round;
        ASSERT_LE(map.GetInsertionsLeft(), 42u - map.GetCount()) << "never more room than two thirds allow";
        if (round % 101 != 0)
            continue;
        for (const TestThing& live : objects)
        {
            if (live.GetInstanceID() != 0)
            {
                ASSERT_EQ(map.Find(live.GetInstanceID()), &live) << "round " << round;
            }
        }
    }
    EXPECT_EQ(map.GetCapacity(), 64u);
    EXPECT_EQ(map.GetCount(), static_cast<uint32_t>(kLive));
    size_t visited = 0;
    map.ForEachEntry([&](InstanceID id, Object* object) {
        ++visited;
        EXPECT_EQ(object->GetInstanceID(), id);
    });
    EXPECT_EQ(visited, static_cast<size_t>(kLive)) << "no erased entry is walked";
}

TEST(ObjectRegistryMapTest, AfterChurnAnIDPresentAnywhereOnItsPathIsRefused)
{
    // A crowded small map: many entries sit past their home slot behind
    // deleted ones, where an insertion has to find them to refuse them.
    ObjectRegistry map(kMemBaseObject, 64);
    std::vector<TestThing> objects;
    constexpr int kLive = 30;
    objects.reserve(kLive);
    for (int i = 0; i < kLive; ++i)
        objects.emplace_back(kMemTest, kObjectCreateNormal);
    InstanceID next = -12;
    for (int round = 0; round < 5000; ++round)
    {
        TestThing& thing = objects[static_cast<size_t>(round % kLive)];
        if (round >= kLive)
            map.Erase(thing.GetInstanceID());
        thing.SetInstanceID(next);
        next -= 2;
        ASSERT_TRUE(map.Insert(&thing));
    }
    for (const TestThing& live : objects)
    {
        TestThing twin(kMemTest, kObjectCreateNormal);
        twin.SetInstanceID(live.GetInstanceID());
        EXPECT_FALSE(map.Insert(&twin)) << live.GetInstanceID();
        EXPECT_EQ(map.Find(live.GetInstanceID()), &live);
    }
    EXPECT_EQ(map.GetCount(), static_cast<uint32_t>(kLive));
}

uint32_t HomeIn64Slots(InstanceID id)
{
    return (HashInstanceID(static_cast<uint32_t>(id)) & (63 * 8)) / 8;
}

// The ID nearest to start, moving by step, whose home in 64 slots is home.
InstanceID IDWithHomeFrom(InstanceID start, int32_t step, uint32_t home)
{
    InstanceID id = start;
    while (HomeIn64Slots(id) != home)
        id += step;
    return id;
}

TEST(ObjectRegistryMapTest, IDsBeyondEveryKeyTakenPlaceAndRefuseAsAFullSearchDoes)
{
    // Two maps take the same churn. The first keys of one span the whole ID
    // range, so none of its insertions is known to be new and each searches
    // its path for a duplicate; the other's first keys lie next to the churn,
    // whose IDs may then move past every key it took. Their first keys share
    // homes and are erased before the churn, so both tables must stay alike.
    const struct
    {
        const char* name;
        InstanceID first;
        int32_t step;
        bool alternate;
    } cases[] = {{"counting down as run-time IDs", -12, -2, false},
                 {"counting up as file IDs", 4, 3, false},
                 {"past both ends in turn", 12, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectRegistry searched(kMemBaseObject, 64);
        ObjectRegistry direct(kMemBaseObject, 64);
        TestThing firstKeys[4] = {{kMemTest, kObjectCreateNormal},
                                  {kMemTest, kObjectCreateNormal},
                                  {kMemTest, kObjectCreateNormal},
                                  {kMemTest, kObjectCreateNormal}};
        firstKeys[0].SetInstanceID(IDWithHomeFrom(std::numeric_limits<InstanceID>::min(), 1, HomeIn64Slots(-2)));
        firstKeys[1].SetInstanceID(IDWithHomeFrom(std::numeric_limits<InstanceID>::max(), -1, HomeIn64Slots(2)));
        firstKeys[2].SetInstanceID(-2);
        firstKeys[3].SetInstanceID(2);
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_TRUE(searched.Insert(&firstKeys[k]));
            ASSERT_TRUE(direct.Insert(&firstKeys[k + 2]));
        }
        for (int k = 0; k < 2; ++k)
        {
            searched.Erase(firstKeys[k].GetInstanceID());
            direct.Erase(firstKeys[k + 2].GetInstanceID());
        }
        // Churn around 20 live entries, then 40 more that make a new table.
        constexpr int kLive = 20;
        constexpr int kChurnRounds = 3000;
        constexpr int kAdded = 40;
        std::vector<TestThing> searchedObjects;
        std::vector<TestThing> directObjects;
        searchedObjects.reserve(kLive + kAdded);
        directObjects.reserve(kLive + kAdded);
        for (int i = 0; i < kLive + kAdded; ++i)
        {
            searchedObjects.emplace_back(kMemTest, kObjectCreateNormal);
            directObjects.emplace_back(kMemTest, kObjectCreateNormal);
        }
        for (int round = 0; round < kChurnRounds + kAdded; ++round)
        {
            const bool churning = round < kChurnRounds;
            const size_t at = static_cast<size_t>(churning ? round % kLive : kLive + round - kChurnRounds);
            if (churning && round >= kLive)
            {
                searched.Erase(searchedObjects[at].GetInstanceID());
                direct.Erase(directObjects[at].GetInstanceID());
            }
            const int32_t distance = c.step * (c.alternate ? round / 2 : round);
            const InstanceID id = c.alternate && round % 2 == 1 ? -c.first - distance : c.first + distance;
            searchedObjects[at].SetInstanceID(id);
            directObjects[at].SetInstanceID(id);
            ASSERT_TRUE(searched.Insert(&searchedObjects[at])) << id;
            ASSERT_TRUE(direct.Insert(&directObjects[at])) << id;
            TestThing twin(kMemTest, kObjectCreateNormal);
            twin.SetInstanceID(id);
            // A refused insertion also grows a map out of insertions: both try.
            ASSERT_FALSE(searched.Insert(&twin)) << id;
            ASSERT_FALSE(direct.Insert(&twin)) << "the newest key ends the range: " << id;
            ASSERT_EQ(direct.GetInsertionsLeft(), searched.GetInsertionsLeft()) << "round " << round;
        }
        EXPECT_EQ(direct.GetCapacity(), 128u);
        EXPECT_EQ(direct.GetCapacity(), searched.GetCapacity());
        EXPECT_EQ(direct.GetCount(), searched.GetCount());
        std::vector<InstanceID> searchedOrder;
        std::vector<InstanceID> directOrder;
        searched.ForEachEntry([&](InstanceID id, Object*) { searchedOrder.push_back(id); });
        direct.ForEachEntry([&](InstanceID id, Object*) { directOrder.push_back(id); });
        EXPECT_EQ(directOrder, searchedOrder) << "the same slots in the same order";
        for (const TestThing& live : directObjects)
        {
            TestThing twin(kMemTest, kObjectCreateNormal);
            twin.SetInstanceID(live.GetInstanceID());
            EXPECT_FALSE(direct.Insert(&twin)) << live.GetInstanceID();
            EXPECT_EQ(direct.Find(live.GetInstanceID()), &live);
        }
    }
}

TEST(ObjectRegistryMapTest, ALookupPassesAnErasedSlotOnItsProbePath)
{
    // Fill a small map until two IDs share a home slot, then erase the first.
    ObjectRegistry map(kMemBaseObject, 64);
    std::vector<TestThing> objects;
    objects.reserve(64);
    for (int i = 0; i < 40; ++i)
    {
        objects.emplace_back(kMemTest, kObjectCreateNormal);
        objects.back().SetInstanceID(i * 2 + 2);
        ASSERT_TRUE(map.Insert(&objects.back()));
    }
    int tested = 0;
    for (size_t a = 0; a < objects.size(); ++a)
    {
        for (size_t b = a + 1; b < objects.size(); ++b)
        {
            const uint32_t homeA = (HashInstanceID(static_cast<uint32_t>(objects[a].GetInstanceID())) & (63 * 8)) / 8;
            const uint32_t homeB = (HashInstanceID(static_cast<uint32_t>(objects[b].GetInstanceID())) & (63 * 8)) / 8;
            if (homeA != homeB || map.Find(objects[a].GetInstanceID()) == nullptr)
                continue;
            map.Erase(objects[a].GetInstanceID());
            EXPECT_EQ(map.Find(objects[a].GetInstanceID()), nullptr);
            EXPECT_EQ(map.Find(objects[b].GetInstanceID()), &objects[b]) << "the deleted slot does not end the search";
            ++tested;
        }
    }
    EXPECT_GT(tested, 0);
}

TEST(ObjectRegistryMapTest, ASecondObjectUnderAPresentIDLeavesTheFirst)
{
    ObjectRegistry map(kMemBaseObject, 0);
    EXPECT_EQ(map.Find(-12), nullptr) << "the shared empty table answers a miss";
    TestThing first(kMemTest, kObjectCreateNormal);
    TestThing second(kMemTest, kObjectCreateNormal);
    first.SetInstanceID(-12);
    second.SetInstanceID(-12);
    EXPECT_TRUE(map.Insert(&first));
    EXPECT_EQ(map.GetCapacity(), 64u);
    EXPECT_FALSE(map.Insert(&second));
    EXPECT_EQ(map.Find(-12), &first);
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(ObjectRegistryMapTest, ErasingFromAMapWithoutStorageOrWithoutTheIDChangesNothing)
{
    ObjectRegistry empty(kMemBaseObject, 0);
    empty.Erase(-12);
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(empty.GetErasureCount(), 0u);
    EXPECT_EQ(empty.Find(-12), nullptr);

    ObjectRegistry map(kMemBaseObject, 64);
    TestThing thing(kMemTest, kObjectCreateNormal);
    thing.SetInstanceID(-12);
    ASSERT_TRUE(map.Insert(&thing));
    map.Erase(-14);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.GetErasureCount(), 0u);
    map.Erase(-12);
    map.Erase(-12);
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetErasureCount(), 1u);
    EXPECT_EQ(map.Find(-12), nullptr);
}

// IDs whose home slot in a 64-slot map is the given one, in ascending order
// of their magnitude.
std::vector<InstanceID> IDsWithHome(uint32_t home, size_t count)
{
    std::vector<InstanceID> ids;
    for (InstanceID id = -12; ids.size() < count; id -= 2)
    {
        if ((HashInstanceID(static_cast<uint32_t>(id)) & (63 * 8)) / 8 == home)
            ids.push_back(id);
    }
    return ids;
}

TEST(ObjectRegistryMapTest, IDsSharingAHomeSlotAreEachErasedAndRefusedByTheirOwnKey)
{
    // The writers keep only a few bits of each hash beside the slots, so
    // many IDs of one home slot share them: erasing or refusing on those
    // bits alone would hit a neighbour. The last home wraps at the end.
    for (const uint32_t home : {5u, 62u, 63u})
    {
        ObjectRegistry map(kMemBaseObject, 64);
        const std::vector<InstanceID> ids = IDsWithHome(home, 12);
        std::vector<TestThing> objects;
        objects.reserve(ids.size());
        for (const InstanceID id : ids)
        {
            objects.emplace_back(kMemTest, kObjectCreateNormal);
            objects.back().SetInstanceID(id);
            ASSERT_TRUE(map.Insert(&objects.back())) << id;
        }
        // An ID of the same home that was never inserted.
        const InstanceID absent = IDsWithHome(home, ids.size() + 1).back();
        map.Erase(absent);
        ASSERT_EQ(map.GetCount(), ids.size());
        std::vector<bool> live(ids.size(), true);
        // From the deepest entry back, so that every ID sharing the erased
        // one's bits still lies on its path before it.
        for (size_t erased = ids.size(); erased-- > 0;)
        {
            map.Erase(ids[erased]);
            live[erased] = false;
            for (size_t i = 0; i < ids.size(); ++i)
            {
                ASSERT_EQ(map.Find(ids[i]), live[i] ? &objects[i] : nullptr) << "home " << home << " id " << ids[i];
                TestThing twin(kMemTest, kObjectCreateNormal);
                twin.SetInstanceID(ids[i]);
                ASSERT_EQ(map.Insert(&twin), !live[i]) << "home " << home << " id " << ids[i];
                if (!live[i])
                {
                    map.Erase(ids[i]);
                    ASSERT_EQ(map.Find(ids[i]), nullptr);
                }
            }
        }
        EXPECT_EQ(map.GetCount(), 0u);
        EXPECT_EQ(map.GetCapacity(), 64u);
    }
}

TEST(ObjectRegistryMapTest, DeepPathsNearTheTableEndKeepTheirSlotsRefusalsAndInsertionCounts)
{
    // A path's first six probes (offsets 0, 1, 3, 6, 10 and 15) stay before
    // the end of a 64-slot map from home 48 and wrap from 49; a seventh
    // entry of one home lies at offset 21, wrapped from all three homes.
    for (const uint32_t home : {47u, 48u, 49u})
    {
        for (const size_t depth : {5u, 6u, 7u})
        {
            SCOPED_TRACE(testing::Message() << "home " << home << " depth " << depth);
            ObjectRegistry map(kMemBaseObject, 64);
            const std::vector<InstanceID> ids = IDsWithHome(home, depth * 2 + 1);
            std::vector<TestThing> objects;
            objects.reserve(ids.size());
            for (const InstanceID id : ids)
            {
                objects.emplace_back(kMemTest, kObjectCreateNormal);
                objects.back().SetInstanceID(id);
            }
            const uint32_t start = map.GetInsertionsLeft();
            for (size_t i = 0; i < depth; ++i)
                ASSERT_TRUE(map.Insert(&objects[i]));
            EXPECT_EQ(map.GetInsertionsLeft(), start - depth);
            for (size_t i = 0; i < depth; ++i)
            {
                TestThing twin(kMemTest, kObjectCreateNormal);
                twin.SetInstanceID(ids[i]);
                EXPECT_FALSE(map.Insert(&twin)) << ids[i];
            }
            // Every deeper path crosses the home slot: erased, it stays
            // marked and the next ID of the home takes it at no insertion.
            map.Erase(ids[0]);
            ASSERT_TRUE(map.Insert(&objects[depth]));
            EXPECT_EQ(map.GetInsertionsLeft(), start - depth);
            std::vector<std::pair<uint32_t, InstanceID>> placed{{home, ids[depth]}};
            for (uint32_t i = 1; i < depth; ++i)
                placed.emplace_back((home + i * (i + 1) / 2) & 63, ids[i]);
            std::sort(placed.begin(), placed.end());
            std::vector<InstanceID> expected;
            for (const auto& slotAndID : placed)
                expected.push_back(slotAndID.second);
            std::vector<InstanceID> order;
            map.ForEachEntry([&](InstanceID id, Object*) { order.push_back(id); });
            EXPECT_EQ(order, expected) << "each entry in its probe's slot";
            for (size_t i = 1; i <= depth; ++i)
                EXPECT_EQ(map.Find(ids[i]), &objects[i]) << ids[i];
            // The second probe stays marked while deeper paths cross it; then,
            // deepest first, each erasure ends the last path over the slots
            // before it, so all of them go back to empty.
            map.Erase(ids[1]);
            EXPECT_EQ(map.Find(ids[depth - 1]), &objects[depth - 1]);
            for (size_t i = depth - 1; i >= 2; --i)
            {
                map.Erase(ids[i]);
                EXPECT_EQ(map.Find(ids[i]), nullptr);
                EXPECT_EQ(map.Find(ids[depth]), &objects[depth]);
            }
            map.Erase(ids[depth]);
            EXPECT_EQ(map.GetCount(), 0u);
            const uint32_t refilled = map.GetInsertionsLeft();
            for (size_t i = depth + 1; i < ids.size(); ++i)
                ASSERT_TRUE(map.Insert(&objects[i]));
            EXPECT_EQ(map.GetInsertionsLeft(), refilled - depth) << "no erased slot was left marked deleted";
            for (size_t i = depth + 1; i < ids.size(); ++i)
                EXPECT_EQ(map.Find(ids[i]), &objects[i]) << ids[i];
        }
    }
}

TEST(ObjectRegistryMapTest, AnInsertionTakesTheFirstDeletedSlotYetRefusesAnIDFurtherOn)
{
    // Four IDs of one home fill its first four probes; erasing the first two
    // leaves deleted slots that the deeper entries' paths cross.
    for (const uint32_t home : {5u, 62u})
    {
        ObjectRegistry map(kMemBaseObject, 64);
        const std::vector<InstanceID> ids = IDsWithHome(home, 6);
        std::vector<TestThing> objects;
        objects.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            objects.emplace_back(kMemTest, kObjectCreateNormal);
        for (size_t i = 0; i < 4; ++i)
        {
            objects[i].SetInstanceID(ids[i]);
            ASSERT_TRUE(map.Insert(&objects[i]));
        }
        map.Erase(ids[0]);
        map.Erase(ids[1]);
        const uint32_t insertionsLeft = map.GetInsertionsLeft();
        for (size_t i = 2; i < 4; ++i)
        {
            TestThing twin(kMemTest, kObjectCreateNormal);
            twin.SetInstanceID(ids[i]);
            EXPECT_FALSE(map.Insert(&twin)) << "home " << home << ": an ID behind the deleted slots is present";
        }
        objects[4].SetInstanceID(ids[4]);
        ASSERT_TRUE(map.Insert(&objects[4]));
        EXPECT_EQ(map.GetInsertionsLeft(), insertionsLeft) << "a reused deleted slot costs no insertion";
        std::vector<InstanceID> order;
        map.ForEachEntry([&](InstanceID id, Object*) { order.push_back(id); });
        // Slot order: the home slot holds the new entry; a home of 62 wraps
        // its third and fourth probes to slots 1 and 4.
        const std::vector<InstanceID> expected = home == 5u ? std::vector<InstanceID>{ids[4], ids[2], ids[3]}
                                                            : std::vector<InstanceID>{ids[2], ids[3], ids[4]};
        EXPECT_EQ(order, expected) << "home " << home;
        objects[5].SetInstanceID(ids[5]);
        ASSERT_TRUE(map.Insert(&objects[5]));
        EXPECT_EQ(map.GetInsertionsLeft(), insertionsLeft) << "the second deleted slot is reused next";
        for (size_t i = 2; i < 6; ++i)
            EXPECT_EQ(map.Find(ids[i]), &objects[i]) << "home " << home << " id " << ids[i];
        EXPECT_EQ(map.GetCount(), 4u);
    }
}

TEST(ObjectRegistryMapTest, ASlotCrossedByMorePathsThanItsCountHoldsHidesNoEntry)
{
    // Twenty IDs of one home: the home slot lies on nineteen paths, more
    // than its crossing count can hold. Erasing from the front must keep a
    // mark that no later lookup or insertion stops at.
    ObjectRegistry map(kMemBaseObject, 64);
    const std::vector<InstanceID> ids = IDsWithHome(9, 20);
    std::vector<TestThing> objects;
    objects.reserve(ids.size());
    for (const InstanceID id : ids)
    {
        objects.emplace_back(kMemTest, kObjectCreateNormal);
        objects.back().SetInstanceID(id);
        ASSERT_TRUE(map.Insert(&objects.back()));
    }
    for (size_t erased = 0; erased + 1 < ids.size(); ++erased)
    {
        map.Erase(ids[erased]);
        for (size_t i = erased + 1; i < ids.size(); ++i)
            ASSERT_EQ(map.Find(ids[i]), &objects[i]) << "after erasing " << erased + 1;
    }
    TestThing twin(kMemTest, kObjectCreateNormal);
    twin.SetInstanceID(ids.back());
    EXPECT_FALSE(map.Insert(&twin));
    // Churn through the same home keeps the deepest entry found.
    InstanceID next = IDsWithHome(9, 40).back();
    for (int round = 0; round < 300; ++round)
    {
        TestThing& thing = objects[static_cast<size_t>(round % 19)];
        map.Erase(thing.GetInstanceID());
        thing.SetInstanceID(next);
        next -= 2;
        ASSERT_TRUE(map.Insert(&thing));
        ASSERT_EQ(map.Find(ids.back()), &objects.back()) << "round " << round;
    }
    EXPECT_EQ(map.GetCount(), 20u);
    for (const TestThing& thing : objects)
        EXPECT_EQ(map.Find(thing.GetInstanceID()), &thing);
}

TEST_F(ObjectRegistryTest, ProductionRegistersAccordingToItsMode)
{
    TestThing* deferred = ProduceThing(2000, kObjectCreateDeferRegistration);
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->GetInstanceID(), 2000);
    EXPECT_EQ(GetObjectRegistry()->Find(2000), nullptr) << "mode 1 leaves registration to the caller";
    EXPECT_EQ(deferred->GetCachedTypeIndex(), TestThing::GetClassType()->typeIndex);
    RegisterObject(deferred);
    EXPECT_EQ(GetObjectRegistry()->Find(2000), deferred);

    TestThing* normal = ProduceThing(2002, kObjectCreateNormal);
    EXPECT_EQ(GetObjectRegistry()->Find(2002), normal) << "mode 0 registers at once";

    LockObjectRegistry();
    TestThing* locked = ProduceThing(0, kObjectCreateRegistryLocked);
    UnlockObjectRegistry();
    EXPECT_EQ(GetObjectRegistry()->Find(locked->GetInstanceID()), locked);
    EXPECT_LT(locked->GetInstanceID(), 0);
}

TEST_F(ObjectRegistryTest, AnObjectOutsideTheRequiredRangeIsResetAndDestroyed)
{
    const int64_t before = GetInstanceIDCounter();
    Object* produced =
        ProduceObject(TestLeaf::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    EXPECT_EQ(produced, nullptr);
    const InstanceID madeID = static_cast<InstanceID>(before - 2);
    EXPECT_EQ(GetObjectRegistry()->Find(madeID), nullptr);
    EXPECT_FALSE(GetObjectRegistry()->Contains(madeID));
    EXPECT_EQ(EventLog(), std::vector<std::string>{"cleanup"});

    // A leaf satisfies its base's range.
    Object* leaf =
        ProduceObject(TestThing::GetClassType(), TestLeaf::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    EXPECT_NE(leaf, nullptr);
}

TEST_F(ObjectRegistryTest, ProducingWithoutTypeOrFactoryGivesNull)
{
    EXPECT_EQ(ProduceObject(nullptr, nullptr, 0, kMemBaseObject, kObjectCreateNormal), nullptr);
    EXPECT_EQ(ProduceObject(nullptr, NamedObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal), nullptr)
        << "abstract classes have no factory";
    const TypeRecord* placeholder = GetOrCreateTypeForPersistentTypeID(77777);
    EXPECT_EQ(ProduceObject(nullptr, placeholder, 0, kMemBaseObject, kObjectCreateNormal), nullptr);
}

void RecordListener(void* userData, Object*, int32_t kind)
{
    EventLog().push_back(std::string(static_cast<const char*>(userData)) + ":" + std::to_string(kind));
}

ScriptingWrapper* g_FakeTarget = nullptr;
int g_FreedHandles = 0;
int64_t FakeNewHandle(ScriptingWrapper*, bool)
{
    return 7;
}
void FakeFreeHandle(int64_t)
{
    ++g_FreedHandles;
}
ScriptingWrapper* FakeGetTarget(int64_t)
{
    return g_FakeTarget;
}
const ManagedHandleRuntimeCalls kFakeHandleCalls = {&FakeNewHandle, &FakeFreeHandle, &FakeGetTarget};

TEST_F(ObjectRegistryTest, DestructionTellsListenersThenCleansUpDetachesAndFreesUnderTheLabel)
{
    ScopedFreeRecord freed;
    g_FreedHandles = 0;
    const MemoryLabel label = kMemTest;
    const ManagedHandleRuntimeCalls* previous = SetManagedHandleRuntimeCalls(&kFakeHandleCalls);
    TestThing scriptingManager(kMemTest, kObjectCreateNormal);
    SetGameManagerByIndex(kMonoManager, &scriptingManager);

    Object* thing = ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, label, kObjectCreateNormal);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetMemoryLabel(), label);
    EXPECT_EQ(thing->GetHeaderWord() & 0xFFF, static_cast<uint32_t>(label));
    static char first[] = "first";
    static char second[] = "second";
    EventList::AddListener(thing, &RecordListener, first);
    EventList::AddListener(thing, &RecordListener, second);
    ScriptingWrapper wrapper = {};
    wrapper.cachedNativePointer = thing;
    thing->SetManagedWrapper(&wrapper);
    EXPECT_EQ(thing->GetManagedHandle().mode, kManagedHandleStrong);
    const InstanceID id = thing->GetInstanceID();
    const int32_t nodesBefore = GetEventManager().GetNodesInUse();

    DestroySingleObject(thing);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"second:2", "first:2", "cleanup"}));
    EXPECT_EQ(GetObjectRegistry()->Find(id), nullptr);
    EXPECT_EQ(wrapper.cachedNativePointer, nullptr);
    EXPECT_EQ(g_FreedHandles, 1);
    EXPECT_EQ(freed.LabelOf(thing), label) << "freed under the label of the header";
    EXPECT_EQ(GetEventManager().GetNodesInUse(), nodesBefore - 2);

    SetGameManagerByIndex(kMonoManager, nullptr);
    SetManagedHandleRuntimeCalls(previous);
}

TEST_F(ObjectRegistryTest, WithoutTheScriptingManagerTheWrapperStaysAttached)
{
    const ManagedHandleRuntimeCalls* previous = SetManagedHandleRuntimeCalls(&kFakeHandleCalls);
    TestThing* thing = ProduceThing();
    ScriptingWrapper wrapper = {};
    wrapper.cachedNativePointer = thing;
    thing->SetManagedWrapper(&wrapper);
    DestroySingleObject(thing);
    EXPECT_NE(wrapper.cachedNativePointer, nullptr);
    SetManagedHandleRuntimeCalls(previous);
}

TEST_F(ObjectRegistryTest, DestroyingARefusedDuplicateKeepsTheFirstObjectRegistered)
{
    TestThing* first = ProduceThing(4000);
    TestThing* duplicate = ProduceThing(4000);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(GetObjectRegistry()->Find(4000), first);
    DestroySingleObject(duplicate);
    EXPECT_EQ(GetObjectRegistry()->Find(4000), first) << "the live object keeps its entry";
    DestroySingleObject(first);
    EXPECT_EQ(GetObjectRegistry()->Find(4000), nullptr);
}

TEST_F(ObjectRegistryTest, ProducingAndDestroyingPastTheInsertionBudgetKeepsTheRegistryAtItsSize)
{
    // More than a third of the start-up registry stays alive while objects
    // are made and destroyed well past its insertions: the registry gets the
    // destroyed objects' slots back instead of growing.
    ObjectRegistry* registry = GetObjectRegistry();
    ASSERT_NE(registry, nullptr);
    const uint32_t capacity = registry->GetCapacity();
    const uint32_t startCount = registry->GetCount();
    const size_t live = capacity / 3 + 1000;
    std::vector<TestThing*> things(live, nullptr);
    for (size_t i = 0; i < live; ++i)
        things[i] = ProduceThing();
    const size_t churn = static_cast<size_t>(capacity) * 2 / 3 + 5000;
    for (size_t round = 0; round < churn; ++round)
    {
        TestThing*& slot = things[(round * 7919) % live];
        DestroySingleObject(slot);
        slot = ProduceThing();
        ASSERT_NE(slot, nullptr);
    }
    EXPECT_EQ(registry->GetCapacity(), capacity);
    EXPECT_EQ(registry->GetCount(), startCount + live);
    for (TestThing* thing : things)
        ASSERT_EQ(registry->Find(thing->GetInstanceID()), thing);
    for (TestThing* thing : things)
        DestroySingleObject(thing);
    EXPECT_EQ(registry->GetCount(), startCount);
}

int g_UnpersistentCalls = 0;
int32_t g_UnpersistentMode = -1;
void FakeMakeUnpersistent(void*, InstanceID, int32_t mode)
{
    ++g_UnpersistentCalls;
    g_UnpersistentMode = mode;
}

TEST_F(ObjectRegistryTest, DestroyVariantsTellTheStoreAsTheyShould)
{
    PersistentStoreCalls calls = {};
    calls.makeObjectUnpersistent = &FakeMakeUnpersistent;
    SetPersistentStoreCalls(&calls);
    const struct
    {
        const char* name;
        void (*destroy)(Object*);
        bool persistent;
        int expectedCalls;
        int32_t expectedMode;
    } cases[] = {
        {"single, persistent", [](Object* o) { DestroySingleObject(o); }, true, 1, 1},
        {"single, not persistent", [](Object* o) { DestroySingleObject(o); }, false, 0, -1},
        {"by ID, told", [](Object* o) { DestroyObjectByInstanceID(o->GetInstanceID(), true); }, false, 1, 0},
        {"by ID, not told", [](Object* o) { DestroyObjectByInstanceID(o->GetInstanceID(), false); }, true, 0, -1},
        {"without store", [](Object* o) { DestroySingleObjectWithoutStore(o); }, true, 0, -1},
        {"no lock",
         [](Object* o) {
             LockObjectRegistry();
             DestroySingleObjectNoLock(o);
             UnlockObjectRegistry();
         },
         true, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_UnpersistentCalls = 0;
        g_UnpersistentMode = -1;
        TestThing* thing = ProduceThing();
        thing->SetIsPersistent(c.persistent);
        const InstanceID id = thing->GetInstanceID();
        c.destroy(thing);
        EXPECT_EQ(g_UnpersistentCalls, c.expectedCalls);
        EXPECT_EQ(g_UnpersistentMode, c.expectedMode);
        EXPECT_EQ(GetObjectRegistry()->Find(id), nullptr);
    }
    DestroyObjectByInstanceID(-999998, false);
    DestroySingleObject(nullptr);
}

TEST_F(ObjectRegistryTest, AnUnregisteredObjectIsDeletedWithoutTheMap)
{
    ScopedFreeRecord freed;
    Object* object = ProduceObjectOfClass<TestThing>(kMemTest, kObjectCreateNormal);
    DeleteObjectUnregistered(object);
    EXPECT_EQ(freed.LabelOf(object), kMemTest);
    EXPECT_TRUE(EventLog().empty()) << "no clean-up: it never entered the registry";
}

TEST_F(ObjectRegistryTest, RestrictionsAndPlayModeReturnAndKeepTheirValues)
{
    EXPECT_TRUE(IsPlayModeActive());
    const uint32_t previous = SetObjectOperationRestrictions(kObjectRestrictionNoImmediateDestroy);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(SetObjectOperationRestrictions(previous), kObjectRestrictionNoImmediateDestroy);
    EXPECT_EQ(GetObjectOperationRestrictions(), 0u);
    SetPlayModeActive(false);
    EXPECT_FALSE(IsPlayModeActive());
    SetPlayModeActive(true);
}

TEST_F(ObjectRegistryTest, GetNativeInstanceIDReadsTheHeader)
{
    TestThing* thing = ProduceThing();
    EXPECT_EQ(GetNativeInstanceID(thing), thing->GetInstanceID());
}
} // namespace
} // namespace orvix::test
