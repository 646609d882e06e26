#include "Runtime/Math/RandomShapes.h"

#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(RandomShapes, DirectionsAndPointsStayInsideTheirShapes)
{
    Rand r(11);
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_NEAR(Magnitude(RandomUnitVector(r)), 1.0f, 1e-5f);
        EXPECT_LE(Magnitude(RandomPointInsideUnitSphere(r)), 1.0f + 1e-5f);
        Vector2f p = RandomPointInsideUnitCircle(r);
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y), 1.0f + 1e-5f);
        Quaternionf q = RandomQuaternion(r);
        EXPECT_GE(q.w, 0.0f);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
        Quaternionf u = RandomQuaternionUniform(r);
        EXPECT_GE(u.w, 0.0f);
        EXPECT_NEAR(Magnitude(u), 1.0f, 1e-5f);
    }
}

TEST(RandomShapes, UnitVectorDrawOrder)
{
    // z comes from the first draw, the angle from the second.
    Rand r(3);
    Rand copy = r;
    float z = 1.0f - 2.0f * copy.GetFloat();
    float angle = RangedRandom(copy, 0.0f, 6.2831855f);
    float s = std::sqrt(1.0f - z * z);
    Vector3f v = RandomUnitVector(r);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.x, s * std::cos(angle));
    EXPECT_EQ(r.w, copy.w);
}

// Inverses of the two xorshift mixes, to build a state that draws chosen words.
uint32_t InvertRightShiftXor(uint32_t d, int shift)
{
    uint32_t t = d;
    for (int i = 0; i < 32 / shift + 1; ++i)
        t = d ^ (t >> shift);
    return t;
}

uint32_t InvertLeftShiftXor(uint32_t t, int shift)
{
    uint32_t a = t;
    for (int i = 0; i < 32 / shift + 1; ++i)
        a = t ^ (a << shift);
    return a;
}

// The first word whose xorshift step after w gives the wanted output.
uint32_t SolveWord(uint32_t w, uint32_t wanted)
{
    return InvertLeftShiftXor(InvertRightShiftXor(wanted ^ w ^ (w >> 19), 8), 11);
}

Rand StateDrawing(const uint32_t out[4])
{
    Rand r;
    r.w = SolveWord(out[2], out[3]);
    r.x = SolveWord(r.w, out[0]);
    r.y = SolveWord(out[0], out[1]);
    r.z = SolveWord(out[1], out[2]);
    return r;
}

TEST(RandomShapes, StateBuilderDrawsTheChosenWords)
{
    const uint32_t out[4] = {0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xdeadbeefu};
    Rand r = StateDrawing(out);
    for (uint32_t expected : out)
        EXPECT_EQ(r.Get(), expected);
}

TEST(RandomShapes, NearZeroQuaternionDrawGivesIdentity)
{
    // Four draws of 2^22 each give components of about -1.2e-7: length below 1e-5.
    const uint32_t half[4] = {0x00400000u, 0x00400000u, 0x00400000u, 0x00400000u};
    Rand r = StateDrawing(half);
    Quaternionf q = RandomQuaternion(r);
    EXPECT_EQ(q, Quaternionf::identity());

    // Draws giving (-0.5, 0.5, 0.5, -0.5) before normalising come back negated.
    const uint32_t mixed[4] = {0x00600000u, 0x00200000u, 0x00200000u, 0x00600000u};
    Rand s = StateDrawing(mixed);
    Quaternionf n = RandomQuaternion(s);
    EXPECT_GT(n.w, 0.0f);
    EXPECT_GT(n.x, 0.0f);
    EXPECT_LT(n.y, 0.0f);
}
} // namespace
