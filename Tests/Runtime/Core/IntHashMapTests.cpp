#include "Runtime/Core/IntHashMap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>

#include "Tests/Runtime/Core/AllocationFailure.h"

namespace
{
using SmallMap = IntHashMap<int32_t, int32_t>;
using PointerMap = IntHashMap<int32_t, void*>;

static_assert(sizeof(SmallMap::Node) == 12, "hash, key and 32-bit value");
static_assert(sizeof(PointerMap::Node) == 24, "hash, key at 8, pointer at 16");
static_assert(offsetof(PointerMap::Node, entry) == 8, "the key sits at byte 8");

TEST(IntHashMapTests, FindOnAMapThatNeverGrewIsTheEnd)
{
    SmallMap map;
    EXPECT_EQ(map.Find(42), map.End());
    EXPECT_EQ(map.GetBucketCount(), 1u);
    EXPECT_FALSE(map.Erase(42));
    EXPECT_EQ(map.GetMemoryLabel(), kMemHashMap);
}

TEST(IntHashMapTests, GrowsToSixtyFourBucketsThenAtTwoThirds)
{
    SmallMap map;
    ASSERT_TRUE(map.Insert(0, 100).inserted);
    EXPECT_EQ(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.GetFreeCount(), 41u); // 42 free before the insertion took one
    for (int32_t key = 1; key < 42; ++key)
        ASSERT_TRUE(map.Insert(key, key + 100).inserted);
    EXPECT_EQ(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.GetFreeCount(), 0u);
    ASSERT_TRUE(map.Insert(42, 142).inserted); // the 43rd
    EXPECT_EQ(map.GetBucketCount(), 128u);
    EXPECT_EQ(map.GetFreeCount(), 42u); // 85 - 42 = 43 before the insertion
    for (int32_t key = 0; key <= 42; ++key)
    {
        SmallMap::Node* node = map.Find(key);
        ASSERT_NE(node, map.End()) << key;
        EXPECT_EQ(node->value(), key + 100);
    }
}

TEST(IntHashMapTests, NodeArraysAreAllocatedUnderTheMapLabel)
{
    ScopedAllocationRecord record;
    SmallMap small(kMemBaseObject);
    small.Insert(1, 1);
    PointerMap pointers;
    pointers.Insert(1, nullptr);
    ASSERT_EQ(record.GetRequests().size(), 2u);
    EXPECT_EQ(record.GetRequests()[0].size, 64u * 12u);
    EXPECT_EQ(record.GetRequests()[0].align, 4u);
    EXPECT_EQ(record.GetRequests()[0].label, kMemBaseObject);
    EXPECT_EQ(record.GetRequests()[1].size, 64u * 24u);
    EXPECT_EQ(record.GetRequests()[1].label, kMemHashMap);
}

TEST(IntHashMapTests, InsertingAPresentKeyReturnsItsNode)
{
    PointerMap map;
    int object = 0;
    ASSERT_TRUE(map.Insert(-7, &object).inserted);
    const PointerMap::InsertResult again = map.Insert(-7, nullptr);
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(again.node->value(), &object);
    EXPECT_EQ(map.size(), 1u);
}

// Keys whose stored hashes agree in the bits the mask of a 64-bucket map keeps.
void FindCollidingKeys(int32_t keys[3])
{
    const uint32_t mask = 63u * 4u;
    int found = 0;
    const uint32_t wanted = (HashInteger32(1u) & ~3u) & mask;
    for (uint32_t key = 1; found < 3; ++key)
    {
        if (((HashInteger32(key) & ~3u) & mask) == wanted)
            keys[found++] = static_cast<int32_t>(key);
    }
}

TEST(IntHashMapTests, CollidingKeysAreFoundAcrossADeletedNode)
{
    int32_t keys[3];
    FindCollidingKeys(keys);
    SmallMap map;
    for (int32_t key : keys)
        ASSERT_TRUE(map.Insert(key, key * 2).inserted);
    ASSERT_EQ(map.GetBucketCount(), 64u);

    ASSERT_TRUE(map.Erase(keys[1]));
    EXPECT_EQ(map.Find(keys[1]), map.End());
    ASSERT_NE(map.Find(keys[2]), map.End()) << "a deleted node must not end the search";
    EXPECT_EQ(map.Find(keys[2])->value(), keys[2] * 2);
    EXPECT_EQ(map.size(), 2u);

    // Re-inserting reuses the deleted node, so no never-used node is spent.
    const uint32_t freeBefore = map.GetFreeCount();
    const SmallMap::InsertResult reinserted = map.Insert(keys[1], 5);
    ASSERT_TRUE(reinserted.inserted);
    EXPECT_EQ(map.GetFreeCount(), freeBefore);
    EXPECT_EQ(map.Find(keys[1]), reinserted.node);
}

TEST(IntHashMapTests, ErasedKeysCountAsUsedUntilGrowth)
{
    SmallMap map;
    for (int32_t key = 0; key < 42; ++key)
        map.Insert(key, key);
    for (int32_t key = 0; key < 40; ++key)
        ASSERT_TRUE(map.Erase(key));
    EXPECT_EQ(map.GetFreeCount(), 0u);
    ASSERT_TRUE(map.Insert(1000, 1).inserted);
    EXPECT_EQ(map.GetBucketCount(), 128u);
    EXPECT_EQ(map.GetFreeCount(), 85u - 2u - 1u) << "deleted nodes are dropped by growth";
}

TEST(IntHashMapTests, AgreesWithAReferenceMapUnderMixedUse)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> keys(-2000, 2000);
    SmallMap map;
    std::map<int32_t, int32_t> reference;
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t key = keys(random);
        if (step % 3 == 0)
        {
            EXPECT_EQ(map.Erase(key), reference.erase(key) == 1);
        }
        else
        {
            const SmallMap::InsertResult result = map.Insert(key, step);
            const bool inserted = reference.emplace(key, step).second;
            ASSERT_NE(result.node, nullptr);
            EXPECT_EQ(result.inserted, inserted);
        }
    }
    EXPECT_EQ(map.size(), reference.size());
    for (int32_t key = -2000; key <= 2000; ++key)
    {
        const auto it = reference.find(key);
        SmallMap::Node* node = map.Find(key);
        if (it == reference.end())
        {
            EXPECT_EQ(node, map.End()) << key;
        }
        else
        {
            ASSERT_NE(node, map.End()) << "lost key " << key;
            EXPECT_EQ(node->value(), it->second) << key;
        }
    }
}
TEST(IntHashMapTests, InsertWithoutRoomToGrowFailsCleanly)
{
    SmallMap map;
    {
        ScopedAllocationFailure exhausted;
        const SmallMap::InsertResult result = map.Insert(1, 1);
        EXPECT_EQ(result.node, nullptr);
        EXPECT_FALSE(result.inserted);
        EXPECT_EQ(map.Find(1), map.End());
        EXPECT_EQ(map.size(), 0u);
    }
    for (int32_t key = 0; key < 42; ++key)
        map.Insert(key, key);
    ScopedAllocationFailure exhausted;
    EXPECT_EQ(map.Insert(99, 99).node, nullptr);
    EXPECT_EQ(map.GetBucketCount(), 64u);
    EXPECT_EQ(map.Find(41)->value(), 41);
}
} // namespace
