#include "Runtime/Math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(PerlinNoise2D, MirroredAndPeriodic)
{
    const float points[][2] = {{0.3f, 0.7f}, {12.25f, 3.5f}, {100.1f, 0.9f}, {0.5f, 200.75f}};
    for (const auto& p : points)
    {
        float v = PerlinNoise2D(p[0], p[1]);
        EXPECT_EQ(PerlinNoise2D(-p[0], p[1]), v);
        EXPECT_EQ(PerlinNoise2D(p[0], -p[1]), v);
        EXPECT_NEAR(PerlinNoise2D(p[0] + 256.0f, p[1]), v, 1e-4f);
        EXPECT_NEAR(PerlinNoise2D(p[0], p[1] + 256.0f), v, 1e-4f);
        EXPECT_LE(std::fabs(v), 1.5f);
    }
}

TEST(PerlinNoise2D, ZeroAtIntegers)
{
    for (int x = 0; x < 300; x += 37)
        for (int y = 0; y < 300; y += 41)
            EXPECT_EQ(PerlinNoise2D(float(x), float(y)), 0.0f) << x << "," << y;
}

TEST(PerlinNoise2D, VariesInsideACell)
{
    float a = PerlinNoise2D(0.5f, 0.5f);
    float b = PerlinNoise2D(1.5f, 0.5f);
    float c = PerlinNoise2D(0.25f, 0.75f);
    EXPECT_FALSE(a == b && b == c);
}

TEST(PerlinNoise2D, HugeAndNonFiniteInputsStayDefined)
{
    EXPECT_TRUE(std::isfinite(PerlinNoise2D(3e30f, 1e20f)));
    EXPECT_TRUE(std::isnan(PerlinNoise2D(std::numeric_limits<float>::quiet_NaN(), 0.5f)));
    PerlinNoise2D(std::numeric_limits<float>::infinity(), 0.5f); // must not trap
}
} // namespace
