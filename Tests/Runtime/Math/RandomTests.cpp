#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <climits>

namespace
{
TEST(Rand, SeedExpandsWithTheMultiplier)
{
    struct Case
    {
        uint32_t seed, x, y, z, w;
    } cases[] = {
        {5u, 5u, 472231674u, 2253902499u, 2262062416u},
        {0u, 0u, 1u, 1812433254u, 1900727103u},
    };
    for (const Case& c : cases)
    {
        Rand r(c.seed);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.z, c.z);
        EXPECT_EQ(r.w, c.w);
        // The closed forms of the same expansion.
        EXPECT_EQ(r.z, c.seed * 88293849u + 1812433254u);
        EXPECT_EQ(r.w, c.seed * 1790253981u + 1900727103u);
    }
}

TEST(Rand, XorshiftStepShiftsTheState)
{
    Rand r(5);
    Rand before = r;
    uint32_t t = before.x ^ (before.x << 11);
    uint32_t expected = before.w ^ (before.w >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(r.Get(), expected);
    EXPECT_EQ(r.x, before.y);
    EXPECT_EQ(r.y, before.z);
    EXPECT_EQ(r.z, before.w);
    EXPECT_EQ(r.w, expected);
}

// A state whose next draw has the given low 23 bits (x = 0 makes t = 0, and a
// w below 2^23 with low nibble 0 satisfies w ^ (w >> 19) == w | (w >> 19)).
Rand StateDrawingLowBits(uint32_t w)
{
    Rand r;
    r.x = 0;
    r.y = 0;
    r.z = 0;
    r.w = w;
    return r;
}

TEST(Rand, FloatReachesBothEnds)
{
    EXPECT_EQ(float(0x7FFFFF) * Rand::kFloatScale, 1.0f);
    Rand top = StateDrawingLowBits(0x7FFFF0u);
    EXPECT_EQ(top.GetFloat(), 1.0f);
    Rand bottom = StateDrawingLowBits(0u);
    EXPECT_EQ(bottom.GetFloat(), 0.0f);
}

TEST(SimdRandom, LanesAreSpacedSeeds)
{
    SimdRandom simd;
    simd.Seed(0);
    const uint32_t laneSeeds[4] = {0u, 367u, 734u, 1101u};
    for (int lane = 0; lane < 4; ++lane)
    {
        Rand r(laneSeeds[lane]);
        EXPECT_EQ(simd.x[lane], laneSeeds[lane]);
        EXPECT_EQ(simd.y[lane], r.y);
        EXPECT_EQ(simd.z[lane], r.z);
        EXPECT_EQ(simd.w[lane], r.w);
    }
    EXPECT_EQ(simd.y[0], 1u);
    EXPECT_EQ(simd.z[0], 1812433254u);
    EXPECT_EQ(simd.w[0], 1900727103u);
}

TEST(RangedRandom, IntegerRanges)
{
    Rand r(1);
    Rand untouched = r;
    EXPECT_EQ(RangedRandom(r, 3, 3), 3);
    EXPECT_EQ(r.w, untouched.w) << "min == max must not draw";

    for (int i = 0; i < 200; ++i)
    {
        int down = RangedRandom(r, 10, 0);
        EXPECT_GE(down, 1);
        EXPECT_LE(down, 10);
        Rand beforeDraw = r;
        EXPECT_EQ(RangedRandom(r, 0, 1), 0);
        EXPECT_NE(r.w, beforeDraw.w);
        int full = RangedRandom(r, INT_MIN, INT_MAX);
        EXPECT_LT(full, INT_MAX);
        int reversed = RangedRandom(r, INT_MAX, INT_MIN);
        EXPECT_GT(reversed, INT_MIN);
    }
}

TEST(RangedRandom, FloatRangeIsInclusiveAndReversed)
{
    // v = 1 gives min, v = 0 gives max.
    Rand top = StateDrawingLowBits(0x7FFFF0u);
    EXPECT_EQ(RangedRandom(top, 0.0f, 1.0f), 0.0f);
    Rand bottom = StateDrawingLowBits(0u);
    EXPECT_EQ(RangedRandom(bottom, 0.0f, 1.0f), 1.0f);

    Rand r(7);
    for (int i = 0; i < 1000; ++i)
    {
        float value = RangedRandom(r, 0.0f, 1.0f);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        float reversed = RangedRandom(r, 5.0f, -5.0f);
        EXPECT_GE(reversed, -5.0f);
        EXPECT_LE(reversed, 5.0f);
    }
    Rand same(3);
    Rand before = same;
    EXPECT_EQ(RangedRandom(same, 2.0f, 2.0f), 2.0f);
    EXPECT_NE(same.w, before.w) << "a float range always draws";
}
} // namespace

namespace
{
TEST(ScriptingRandomSeedTest, StartsFromTheClockInSecondsWithEachWordDerivedFromThePrevious)
{
    // A fresh process, before anything draws or reseeds.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const uint32_t now = uint32_t(std::time(nullptr));
            const Rand& random = GetScriptingRandom();
            const bool fromClock = random.x <= now && now - random.x < 600;
            const bool chained = random.y == random.x * 1812433253u + 1u && random.z == random.y * 1812433253u + 1u &&
                                 random.w == random.z * 1812433253u + 1u;
            std::_Exit(fromClock && chained ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
