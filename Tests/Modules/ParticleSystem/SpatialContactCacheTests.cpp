#include "Modules/ParticleSystem/SpatialContactCache.h"

#include "Runtime/Core/CityHash.h"
#include "Runtime/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
uint64_t ExpectedKey(int32_t cx, int32_t cy, int32_t cz, int direction)
{
    // The 12 bytes of the three little-endian cells.
    uint8_t bytes[12];
    const int32_t cells[3] = {cx, cy, cz};
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t v = static_cast<uint32_t>(cells[c]);
        for (int b = 0; b < 4; ++b)
            bytes[c * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return CityHash64(bytes, sizeof(bytes)) ^ static_cast<uint64_t>(direction);
}

class SpatialContactCacheTest : public testing::Test
{
protected:
    void SetUp() override { cache.Init(); }
    void TearDown() override { cache.Release(); }

    // Keys that differ by cell along x, all moving +x.
    bool Insert(int cellX, int32_t hitId = 0, const Vector3f& direction = {1, 0, 0})
    {
        return cache.InsertOrUpdate(Vector3f(cellX + 0.5f, 0, 0), direction, Vector3f(0, 1, 0),
                                    Vector3f(float(cellX), 0, 0), hitId, 1.0f, 7);
    }
    bool Lookup(int cellX, int32_t* hitId, const Vector3f& direction = {1, 0, 0}) const
    {
        Vector3f normal, point;
        uint32_t second;
        return cache.Find(Vector3f(cellX + 0.5f, 0, 0), direction, &normal, &point, hitId, 1.0f, &second);
    }

    SpatialContactCache cache;
};
} // namespace

TEST_F(SpatialContactCacheTest, FreshMapFindsNothingAndAllocatesNothing)
{
    const uint64_t before = GetTotalAllocatedMemory();
    SpatialContactCache fresh;
    fresh.Init();
    Vector3f normal(9, 9, 9), point(8, 8, 8);
    int32_t hitId = 5;
    uint32_t second = 6;
    EXPECT_FALSE(fresh.Find(Vector3f(1, 2, 3), Vector3f(0, 1, 0), &normal, &point, &hitId, 0.5f, &second));
    EXPECT_EQ(before, GetTotalAllocatedMemory());
    EXPECT_TRUE(fresh.UsesSharedEmptyTable());
    EXPECT_EQ(0u, fresh.indexMask);
    EXPECT_EQ(0, fresh.count);
    EXPECT_EQ(0, fresh.freeBudget);
    EXPECT_EQ(kMemHashMap, fresh.label);
    // Outputs untouched on a miss.
    EXPECT_EQ(9, normal.x);
    EXPECT_EQ(8, point.x);
    EXPECT_EQ(5, hitId);
    EXPECT_EQ(6u, second);
    fresh.Release();
    EXPECT_EQ(before, GetTotalAllocatedMemory());
}

TEST_F(SpatialContactCacheTest, GrowsAtFirstInsertAndWhenTheBudgetIsSpent)
{
    ASSERT_TRUE(Insert(0));
    EXPECT_FALSE(cache.UsesSharedEmptyTable());
    EXPECT_EQ(64u, cache.Capacity());
    EXPECT_EQ(63u * 16u, cache.indexMask);
    EXPECT_EQ(41, cache.freeBudget);
    for (int i = 1; i < 42; ++i)
        ASSERT_TRUE(Insert(i));
    EXPECT_EQ(42, cache.count);
    EXPECT_EQ(0, cache.freeBudget);
    EXPECT_EQ(64u, cache.Capacity());

    struct Case
    {
        const char* name;
        int cell;
        int32_t count;
        int32_t budget;
    };
    // The budget is tested before the search: an update grows too.
    const Case cases[] = {{"update of a present key", 3, 42, 43}, {"a new key", 100, 43, 42}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpatialContactCache copy;
        copy.Init();
        for (int i = 0; i < 42; ++i)
            ASSERT_TRUE(
                copy.InsertOrUpdate(Vector3f(i + 0.5f, 0, 0), Vector3f(1, 0, 0), Vector3f(), Vector3f(), i, 1.0f, 0));
        ASSERT_TRUE(
            copy.InsertOrUpdate(Vector3f(c.cell + 0.5f, 0, 0), Vector3f(1, 0, 0), Vector3f(), Vector3f(), -1, 1.0f, 0));
        EXPECT_EQ(128u, copy.Capacity());
        EXPECT_EQ(c.count, copy.count);
        EXPECT_EQ(c.budget, copy.freeBudget);
        // Every entry survived the move into the larger table.
        for (int i = 0; i < 42; ++i)
        {
            Vector3f normal, point;
            int32_t hitId = 0;
            uint32_t second = 0;
            ASSERT_TRUE(copy.Find(Vector3f(i + 0.5f, 0, 0), Vector3f(1, 0, 0), &normal, &point, &hitId, 1.0f, &second))
                << i;
            EXPECT_EQ(i == c.cell ? -1 : i, hitId);
        }
        copy.Release();
    }
}

TEST_F(SpatialContactCacheTest, StoringAgainKeepsOneEntryWithTheNewValues)
{
    ASSERT_TRUE(cache.InsertOrUpdate(Vector3f(0.2f, 0.3f, 0.4f), Vector3f(0, 0, 2), Vector3f(1, 0, 0),
                                     Vector3f(1, 2, 3), 11, 1.0f, 21));
    ASSERT_TRUE(cache.InsertOrUpdate(Vector3f(0.7f, 0.1f, 0.9f), Vector3f(0, 0, 5), Vector3f(0, 0, 1),
                                     Vector3f(4, 5, 6), 12, 1.0f, 22));
    EXPECT_EQ(1, cache.count);
    EXPECT_EQ(41, cache.freeBudget);
    Vector3f normal, point;
    int32_t hitId = 0;
    uint32_t second = 0;
    ASSERT_TRUE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 0, 1), &normal, &point, &hitId, 1.0f, &second));
    EXPECT_EQ(1.0f, normal.z);
    EXPECT_EQ(4.0f, point.x);
    EXPECT_EQ(6.0f, point.z);
    EXPECT_EQ(12, hitId);
    EXPECT_EQ(22u, second);
}

TEST(SpatialContactCacheKey, CellsAreFlooredWithTallYCells)
{
    struct Case
    {
        Vector3f position;
        float cellSize;
        int32_t cx, cy, cz;
    };
    const Case cases[] = {
        {{-0.5f, 0, 0}, 1.0f, -1, 0, 0},    {{0, 3.9f, 0}, 1.0f, 0, 0, 0}, {{0, 4.0f, 0}, 1.0f, 0, 1, 0},
        {{0, -0.1f, 2.5f}, 1.0f, 0, -1, 2}, {{5, 9, -5}, 2.0f, 2, 1, -3},  {{0.99f, 7.9f, 1}, 0.5f, 1, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        EXPECT_EQ(ExpectedKey(c.cx, c.cy, c.cz, 0), SpatialContactCache::ComputeKey(c.position, {1, 0, 0}, c.cellSize));
    }
}

TEST(SpatialContactCacheKey, DominantDirectionPicksTheIndex)
{
    struct Case
    {
        Vector3f direction;
        int index;
    };
    // Ties go to x before y before z; zero is not positive.
    const Case cases[] = {{{1, 1, 0}, 0},  {{0, 1, -1}, 2}, {{0, 0, 0}, 1},  {{-2, 1, 0}, 1},
                          {{0, 0, -3}, 5}, {{0, 0, 3}, 4},  {{0, -2, 1}, 3}, {{0.5f, -0.7f, 0.6f}, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y << ", " << c.direction.z);
        EXPECT_EQ(c.index, SpatialContactCache::DirectionIndex(c.direction));
        EXPECT_EQ(ExpectedKey(0, 0, 0, c.index), SpatialContactCache::ComputeKey({0.5f, 0.5f, 0.5f}, c.direction, 1));
    }
}

TEST_F(SpatialContactCacheTest, OppositeDirectionsAreTwoEntries)
{
    ASSERT_TRUE(Insert(0, 1, {1, 0, 0}));
    ASSERT_TRUE(Insert(0, 2, {-1, 0, 0}));
    EXPECT_EQ(2, cache.count);
    int32_t hitId = 0;
    ASSERT_TRUE(Lookup(0, &hitId, {1, 0, 0}));
    EXPECT_EQ(1, hitId);
    ASSERT_TRUE(Lookup(0, &hitId, {-1, 0, 0}));
    EXPECT_EQ(2, hitId);
    EXPECT_FALSE(Lookup(0, &hitId, {0, 1, 0}));
}

TEST_F(SpatialContactCacheTest, ManyKeysAllFoundAfterRepeatedGrowth)
{
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(Insert(i, i));
    EXPECT_EQ(1000, cache.count);
    EXPECT_EQ(2048u, cache.Capacity());
    EXPECT_EQ(2 * 2048 / 3 - 1000, cache.freeBudget);
    for (int i = 0; i < 1000; ++i)
    {
        int32_t hitId = -1;
        ASSERT_TRUE(Lookup(i, &hitId)) << i;
        EXPECT_EQ(i, hitId);
    }
    int32_t hitId = 0;
    EXPECT_FALSE(Lookup(5000, &hitId));
}

TEST(SpatialContactCacheKey, NonFiniteAndHugeInputGiveAKeyAndNoFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f positions[] = {{nan, 0, 0}, {inf, -inf, 0}, {3e38f, 0, 0}};
    const float sizes[] = {1.0f, 0.0f, nan};
    SpatialContactCache cache;
    cache.Init();
    for (const Vector3f& p : positions)
    {
        for (float s : sizes)
        {
            EXPECT_TRUE(cache.InsertOrUpdate(p, Vector3f(nan, 1, 0), Vector3f(), Vector3f(), 3, s, 4));
            Vector3f normal, point;
            int32_t hitId = 0;
            uint32_t second = 0;
            EXPECT_TRUE(cache.Find(p, Vector3f(nan, 1, 0), &normal, &point, &hitId, s, &second));
            EXPECT_EQ(3, hitId);
        }
    }
    // Out-of-range cells share the processor's INT32_MIN.
    EXPECT_EQ(ExpectedKey(INT32_MIN, 0, 0, 0), SpatialContactCache::ComputeKey({3e38f, 0, 0}, {1, 0, 0}, 1e-3f));
    cache.Release();
}

TEST(SpatialContactCacheObject, MadeAndFreedUnderTheParticleLabel)
{
    const uint64_t before = GetTotalAllocatedMemory();
    SpatialContactCache* cache = NewSpatialContactCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(cache) % 16);
    EXPECT_TRUE(cache->UsesSharedEmptyTable());
    ASSERT_TRUE(cache->InsertOrUpdate(Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(), Vector3f(), 0, 1.0f, 0));
    DeleteSpatialContactCache(cache);
    DeleteSpatialContactCache(nullptr);
    EXPECT_EQ(before, GetTotalAllocatedMemory());
}
