#include "Runtime/GfxDevice/TextureHandleTable.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Objects/DeferredDeleteQueue.h"

namespace
{
class TextureHandleTableTest : public testing::Test
{
protected:
    void SetUp() override { CreateTextureHandleTable(); }
    void TearDown() override { DestroyTextureHandleTable(); }
    static TextureHandleTable& Table() { return *GetTextureHandleTable(); }
};

void* Native(int i)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + i * 16));
}
} // namespace

TEST_F(TextureHandleTableTest, AFreshTableIsEmptyWithItsThresholds)
{
    const TextureHandleMap& map = *Table().GetMap();
    ASSERT_EQ(32u, map.bucketCount);
    for (uint32_t i = 0; i < map.bucketCount; ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(0xFEFEFEFE), map.buckets[i].key);
        EXPECT_EQ(nullptr, map.buckets[i].value);
    }
    EXPECT_EQ(0u, map.elementCount);
    EXPECT_EQ(0u, map.deletedCount);
    EXPECT_EQ(16u, map.growThreshold);
    EXPECT_EQ(6u, map.shrinkThreshold);
    EXPECT_EQ(0, map.deletedKey);
    for (int32_t key : {11, 12, 1000, -5})
    {
        const int32_t copy = key;
        EXPECT_EQ(XXH32(&copy, 4, 0x8f37154b) & 31u, TextureHandleMap::FirstBucket(key, 32));
    }
}

TEST_F(TextureHandleTableTest, RegisteredTexturesAreFoundThroughGrowthAndErase)
{
    for (int i = 11; i < 1011; ++i)
        Table().Register(i, Native(i));
    Table().Register(11, Native(5000));
    for (int i = 11; i < 1011; ++i)
        ASSERT_EQ(Native(i), Table().Find(i)) << i;
    EXPECT_EQ(nullptr, Table().Find(1011));
    EXPECT_EQ(nullptr, Table().Find(0));
    EXPECT_GE(Table().GetMap()->bucketCount, 2048u);

    for (int i = 11; i < 1011; i += 2)
        Table().Unregister(i);
    Table().Unregister(99999);
    for (int i = 11; i < 1011; ++i)
        ASSERT_EQ(i % 2 == 0 ? Native(i) : nullptr, Table().Find(i)) << i;
    EXPECT_EQ(500u, Table().GetMap()->deletedCount);
}

TEST_F(TextureHandleTableTest, ErasingMostEntriesShrinksAtTheNextRegister)
{
    for (int i = 1; i <= 100; ++i)
        Table().Register(i, Native(i));
    const uint32_t grown = Table().GetMap()->bucketCount;
    for (int i = 1; i <= 95; ++i)
        Table().Unregister(i);
    Table().Register(500, Native(500));
    EXPECT_LT(Table().GetMap()->bucketCount, grown);
    for (int i = 96; i <= 100; ++i)
        EXPECT_EQ(Native(i), Table().Find(i));
    EXPECT_EQ(Native(500), Table().Find(500));
    EXPECT_EQ(0u, Table().GetMap()->deletedCount);
}

TEST(TextureHandleTableLifetimeTest, DestroyClearsTheGlobalTable)
{
    CreateTextureHandleTable();
    EXPECT_NE(nullptr, GetTextureHandleTable());
    DestroyTextureHandleTable();
    EXPECT_EQ(nullptr, GetTextureHandleTable());
    DestroyTextureHandleTable();
}

TEST_F(TextureHandleTableTest, TheSeventeenthTextureGrowsTheTableAndTheOldOneStaysReadable)
{
    CreateDeferredDeleteQueue();
    for (int i = 11; i < 27; ++i)
        Table().Register(i, Native(i));
    const TextureHandleMap* old = Table().GetMap();
    ASSERT_EQ(old->bucketCount, 32u);
    Table().Register(27, Native(27));
    EXPECT_EQ(Table().GetMap()->bucketCount, 64u);
    EXPECT_NE(Table().GetMap(), old);
    // A reader of this frame that still holds the old map finds what it held.
    EXPECT_EQ(old->Find(11), Native(11));
    EXPECT_EQ(Table().Find(27), Native(27));
    // Released one whole frame later, by the deferred-delete queue.
    ProcessDeferredDeletes();
    EXPECT_EQ(old->Find(26), Native(26));
    ProcessDeferredDeletes();
    DestroyDeferredDeleteQueue();
}

TEST_F(TextureHandleTableTest, ATableOf128WithTenLiveEntriesShrinksTo32)
{
    for (int i = 1; i <= 40; ++i)
        Table().Register(i, Native(i));
    ASSERT_EQ(Table().GetMap()->bucketCount, 128u);
    for (int i = 1; i <= 30; ++i)
        Table().Unregister(i);
    // Unregistering never rebuilds.
    EXPECT_EQ(Table().GetMap()->bucketCount, 128u);
    Table().Register(500, Native(500));
    EXPECT_EQ(Table().GetMap()->bucketCount, 32u);
    for (int i = 31; i <= 40; ++i)
        EXPECT_EQ(Table().Find(i), Native(i)) << i;
}

// Readers take no lock: a key they match must come with its value. Run under
// ThreadSanitizer, an insert that published the key before the value is a
// reported race.
TEST_F(TextureHandleTableTest, LockFreeReadersSeeAValueWithEveryKeyTheyFind)
{
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire))
        {
            for (int i = 11; i < 27; ++i)
            {
                void* found = Table().Find(i);
                if (found != nullptr && found != Native(i))
                    wrong.fetch_add(1);
            }
        }
    });
    for (int round = 0; round < 200; ++round)
    {
        // Within the grow threshold: every insert lands in the current map.
        for (int i = 11; i < 26; ++i)
            Table().Register(i, Native(i));
        for (int i = 11; i < 26; ++i)
            Table().Unregister(i);
    }
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}
