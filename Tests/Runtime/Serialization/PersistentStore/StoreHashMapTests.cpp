#include "Runtime/Serialization/PersistentStore/StoreHashMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

TEST(StoreHashMap, GrowsFrom64WhenItsNeverUsedSlotsRunOut)
{
    StoreHashMap<int32_t, int32_t, StoreIntKeyTraits> map(kMemTest);
    EXPECT_EQ(map.GetCapacity(), 0u) << "no storage before the first insertion";
    EXPECT_EQ(map.Find(2), nullptr);
    for (int32_t i = 1; i <= 42; ++i)
        ASSERT_NE(map.Insert(i * 2, i), nullptr);
    EXPECT_EQ(map.GetCapacity(), 64u) << "two thirds of 64 slots are 42 insertions";
    map.Insert(86, 43);
    EXPECT_EQ(map.GetCapacity(), 128u);
    for (int32_t i = 1; i <= 43; ++i)
    {
        ASSERT_NE(map.Find(i * 2), nullptr) << i;
        EXPECT_EQ(*map.Find(i * 2), i);
    }
}

TEST(StoreHashMap, ErasedSlotsAreReusedWithoutSpendingBudget)
{
    StoreHashMap<int32_t, int32_t, StoreIntKeyTraits> map(kMemTest);
    for (int32_t round = 0; round < 1000; ++round)
    {
        bool inserted = false;
        ASSERT_NE(map.Insert(round, round, &inserted), nullptr);
        EXPECT_TRUE(inserted);
        map.Insert(round, -1, &inserted);
        EXPECT_FALSE(inserted) << "an existing key keeps its value";
        EXPECT_EQ(*map.Find(round), round);
        EXPECT_TRUE(map.Erase(round));
        EXPECT_FALSE(map.Erase(round));
    }
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_LE(map.GetCapacity(), 64u * 32) << "a key inserted and erased over and over stays small";
    map.Clear();
    EXPECT_EQ(map.GetCapacity(), 0u);
}

TEST(StoreHashMap, AgreesWithAnOrderedMapUnderRandomOperations)
{
    StoreHashMap<int64_t, int32_t, StoreInt64KeyTraits> map(kMemTest);
    std::map<int64_t, int32_t> expected;
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i)
    {
        const int64_t key = static_cast<int64_t>(random() % 3000) << (i % 3 == 0 ? 33 : 0);
        if (random() % 3 == 0)
        {
            EXPECT_EQ(map.Erase(key), expected.erase(key) == 1);
        }
        else
        {
            map.Insert(key, i);
            expected.emplace(key, i);
        }
    }
    EXPECT_EQ(map.GetCount(), expected.size());
    size_t visited = 0;
    map.ForEach([&](int64_t key, int32_t value) {
        ++visited;
        EXPECT_EQ(expected.at(key), value);
    });
    EXPECT_EQ(visited, expected.size());
}
