#include "Runtime/Math/ColorTemperature.h"

#include "Runtime/Math/ColorRGBA.h"

#include <gtest/gtest.h>

namespace
{
TEST(ColorTemperature, ClampsBelowAndAboveTheTable)
{
    ColorRGBA at1000 = CorrelatedColorTemperatureToRGB(1000.0f);
    for (float k : {0.0f, 500.0f, 999.0f})
        EXPECT_EQ(CorrelatedColorTemperatureToRGB(k), at1000) << k;
    ColorRGBA at40000 = CorrelatedColorTemperatureToRGB(40000.0f);
    for (float k : {40001.0f, 1e6f})
        EXPECT_EQ(CorrelatedColorTemperatureToRGB(k), at40000) << k;
    EXPECT_EQ(at40000.b, 1.0f);
    EXPECT_EQ(at1000.r, 1.0f);
}

TEST(ColorTemperature, BranchesAtTheSwitchPoint)
{
    ColorRGBA c = CorrelatedColorTemperatureToRGB(6570.0f);
    float t = 6.57f, t2 = t * t;
    // The upper red formula, clamped to 1.
    float red = (0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f);
    EXPECT_GT(red, 1.0f);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_LT(CorrelatedColorTemperatureToRGB(8000.0f).r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, (734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f));
    float blue = (348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2);
    EXPECT_FLOAT_EQ(c.b, blue > 1.0f ? 1.0f : blue);
    EXPECT_EQ(c.a, 1.0f);
    ColorRGBA warm = CorrelatedColorTemperatureToRGB(2000.0f);
    EXPECT_EQ(warm.r, 1.0f);
    EXPECT_LT(warm.b, warm.g);
    for (float k = 1000.0f; k <= 40000.0f; k += 500.0f)
    {
        ColorRGBA v = CorrelatedColorTemperatureToRGB(k);
        for (float ch : {v.r, v.g, v.b})
        {
            EXPECT_GE(ch, 0.0f);
            EXPECT_LE(ch, 1.0f);
        }
    }
}
} // namespace
