#include "Runtime/Math/VectorMathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"

namespace
{
TEST(VectorMathConstantsTest, TheTwelveSignVectorsHoldTheirLanesInOrder)
{
    const float expected[12][4] = {
        {1, 1, 1, 1},  {-1, 1, -1, 1}, {1, 1, 1, 1},  {1, 1, -1, -1}, {1, -1, 1, 1}, {-1, 1, 1, 1},
        {1, 1, 1, 1},  {-1, 1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1},  {1, -1, 1, 1}, {1, 1, 1, -1},
    };
    for (int i = 0; i < 12; ++i)
    {
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(kSignVectors[i].v[lane], expected[i][lane]) << "vector " << i << " lane " << lane;
    }
}

uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(VectorMathConstantsTest, HalfConversionConstantsHoldTheirBitPatternsInEveryLane)
{
    const ColorAndHalfConstants& c = kColorAndHalfConstants;
    const struct
    {
        const char* name;
        const IntLanes& lanes;
        uint32_t value;
    } integers[] = {
        {"byte mask 0", c.byteMask0, 0xFFu},
        {"byte mask 8", c.byteMask8, 0xFF00u},
        {"byte mask 16", c.byteMask16, 0xFF0000u},
        {"half exponent", c.halfExponentMask, 0x7c00u},
        {"0x400", c.half0x400, 0x400u},
        {"0x7fff", c.half0x7fff, 0x7fffu},
        {"0x8000", c.halfSignBit, 0x8000u},
        {"0x1000", c.half0x1000, 0x1000u},
        {"half exponent high", c.halfExponentMaskHigh, 0x7c000000u},
        {"31 << 23", c.floatExponent31, 0x0F800000u},
        {"1 << 23", c.floatExponentOne, 0x00800000u},
        {"sign", c.floatSignMask, 0x80000000u},
    };
    for (const auto& i : integers)
    {
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(i.lanes.v[lane], i.value) << i.name << " lane " << lane;
    }
    const struct
    {
        const char* name;
        const FloatLanes& lanes;
        uint32_t bits;
    } floats[] = {
        {"2^-15", c.twoToMinus15, 0x38000000u}, {"2^-14", c.twoToMinus14, 0x38800000u},
        {"2^40", c.twoTo40, 0x53800000u},       {"16", c.sixteen, BitsOf(16.0f)},
        {"15/14", c.fifteenOverFourteen, BitsOf(15.0f / 14.0f)},
        {"1/14", c.oneOverFourteen, BitsOf(1.0f / 14.0f)}, {"32", c.thirtyTwo, BitsOf(32.0f)},
        {"1/31", c.oneOverThirtyOne, BitsOf(1.0f / 31.0f)}, {"0.001", c.epsilon, BitsOf(0.001f)},
        {"1e-35", c.tinyEpsilon, BitsOf(1e-35f)},        {"zero", c.zero, 0u},
    };
    for (const auto& f : floats)
    {
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(BitsOf(f.lanes.v[lane]), f.bits) << f.name << " lane " << lane;
    }
    const uint32_t xyz[4] = {~0u, ~0u, ~0u, 0u};
    const uint32_t top[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0u};
    const uint32_t laneBits[4] = {1, 2, 4, 8};
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(c.componentMaskXYZ.v[lane], xyz[lane]);
        EXPECT_EQ(c.byteMask24xyz.v[lane], top[lane]);
        EXPECT_EQ(c.componentMaskX.v[lane], lane == 0 ? ~0u : 0u);
        EXPECT_EQ(c.componentMaskY.v[lane], lane == 1 ? ~0u : 0u);
        EXPECT_EQ(c.laneBits.v[lane], laneBits[lane]);
    }
    EXPECT_FLOAT_EQ(c.luminanceWeights.v[0], 0.2126f);
    EXPECT_FLOAT_EQ(c.luminanceWeights.v[1], 0.7152f);
    EXPECT_FLOAT_EQ(c.luminanceWeights.v[2], 0.0722f);
    EXPECT_EQ(c.luminanceWeights.v[3], 0.0f);
    EXPECT_FLOAT_EQ(c.minusOneOver127xyz.v[2], -1.0f / 127.0f);
    EXPECT_EQ(c.minusOneOver127xyz.v[3], 0.0f);
    EXPECT_EQ(c.oneOneOneZero.v[3], 0.0f);
    EXPECT_TRUE(c.hasVectorUnit);
}

TEST(VectorMathConstantsTest, TheTwoMatricesMapDepthAndAxesAsDescribed)
{
    const ColorAndHalfConstants& c = kColorAndHalfConstants;
    // Depth 0 goes to -1 and depth 1 to 1 (w stays 1).
    const Vector3f nearPoint = c.depthZeroOneToMinusOneOne.MultiplyPoint3(Vector3f(0.25f, 0.5f, 0.0f));
    const Vector3f farPoint = c.depthZeroOneToMinusOneOne.MultiplyPoint3(Vector3f(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(nearPoint.z, -1.0f);
    EXPECT_EQ(farPoint.z, 1.0f);
    EXPECT_EQ(farPoint.x, 0.25f);
    const Vector3f swizzled = c.axisSwizzle.MultiplyPoint3(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(swizzled.x, 3.0f);
    EXPECT_EQ(swizzled.y, 1.0f);
    EXPECT_EQ(swizzled.z, -2.0f);
}

TEST(VectorMathConstantsTest, CubeEdgeDirectionsAreUnitVectorsToTheTwelveEdgeMiddles)
{
    const float s = 0.70710677f;
    const Vector3f expected[12] = {{s, s, 0},  {s, -s, 0},  {s, 0, s},  {s, 0, -s},  {-s, s, 0}, {-s, -s, 0},
                                   {-s, 0, s}, {-s, 0, -s}, {0, s, s},  {0, s, -s},  {0, -s, s}, {0, -s, -s}};
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(kCubeEdgeDirections[i].x, expected[i].x);
        EXPECT_EQ(kCubeEdgeDirections[i].y, expected[i].y);
        EXPECT_EQ(kCubeEdgeDirections[i].z, expected[i].z);
        const Vector3f& d = kCubeEdgeDirections[i];
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
    }
}

TEST(VectorMathConstantsTest, SphericalHarmonicsEvaluationConstantsAreTheBandsTimesTheCosineLobe)
{
    const float expected[9] = {0.2820948f,  -0.3257350f, 0.3257350f,  -0.3257350f, 0.2731371f,
                               -0.2731371f, 0.0788479f,  -0.2731371f, 0.1365685f};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(AmbientProbeScale[i], expected[i], 5e-7f) << i;
}

TEST(VectorMathConstantsTest, ValueTypeConstantsHoldTheirValues)
{
    const float inf = INFINITY;
    EXPECT_EQ(Vector2f::infinityVec.x, inf);
    EXPECT_EQ(Vector2f::one.y, 1.0f);
    EXPECT_EQ(Vector2f::yAxis.x, 0.0f);
    EXPECT_EQ(Vector3f::infinityVec.z, inf);
    EXPECT_EQ(Vector3f::zAxis.z, 1.0f);
    EXPECT_EQ(Vector3f::xAxis.y, 0.0f);
    EXPECT_EQ(Vector4f::one.w, 1.0f);
    EXPECT_EQ(Vector4f::infinityVec.w, inf);
    EXPECT_EQ(Matrix3x3f::identity.Get(2, 2), 1.0f);
    EXPECT_EQ(Matrix3x3f::identity.Get(0, 1), 0.0f);
    EXPECT_TRUE(Matrix4x4f::identity.IsIdentity(0.0f));
}
} // namespace
