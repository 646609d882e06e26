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

// Reference values computed apart from the engine, in double precision, by
// Tests/Runtime/Math/Reference/ColorTemperatureTable.py; they cover both
// branches, the switch point at 6570 K and the clamps at both ends.
TEST(ColorTemperature, MatchesTheIndependentlyComputedTable)
{
    struct Row
    {
        float kelvin, r, g, b;
    };
    const Row rows[] = {
        {0.0f, 1.0f, 0.0416116463f, 0.00333669792f},    {500.0f, 1.0f, 0.0416116463f, 0.00333669792f},
        {999.0f, 1.0f, 0.0416116463f, 0.00333669792f},  {1000.0f, 1.0f, 0.0416116463f, 0.00333669792f},
        {1200.0f, 1.0f, 0.0832533569f, 0.0f},           {1500.0f, 1.0f, 0.146938167f, 0.0f},
        {1800.0f, 1.0f, 0.211175659f, 0.000565743089f}, {2000.0f, 1.0f, 0.253855512f, 0.013301645f},
        {2500.0f, 1.0f, 0.358414186f, 0.0669290472f},   {2700.0f, 1.0f, 0.398909344f, 0.096333379f},
        {3000.0f, 1.0f, 0.457798342f, 0.147839155f},    {3500.0f, 1.0f, 0.550245431f, 0.249980406f},
        {4000.0f, 1.0f, 0.634855723f, 0.366719381f},    {4500.0f, 1.0f, 0.711370496f, 0.491716906f},
        {5000.0f, 1.0f, 0.779967106f, 0.61952102f},     {5500.0f, 1.0f, 0.841092568f, 0.745847838f},
        {6000.0f, 1.0f, 0.895339897f, 0.867610602f},    {6500.0f, 1.0f, 0.943362474f, 0.982790347f},
        {6570.0f, 1.0f, 0.951720432f, 0.998315627f},    {6600.0f, 0.996894024f, 0.947743313f, 1.0f},
        {7000.0f, 0.910237167f, 0.900060466f, 1.0f},    {7500.0f, 0.826545161f, 0.851720379f, 1.0f},
        {8000.0f, 0.761649604f, 0.812576142f, 1.0f},    {9000.0f, 0.667633523f, 0.753087691f, 1.0f},
        {10000.0f, 0.602888788f, 0.710056445f, 1.0f},   {12000.0f, 0.519747108f, 0.652081946f, 1.0f},
        {15000.0f, 0.45029702f, 0.601027381f, 1.0f},    {20000.0f, 0.392442501f, 0.556272754f, 1.0f},
        {25000.0f, 0.363139871f, 0.532517492f, 1.0f},   {30000.0f, 0.346209913f, 0.518214514f, 1.0f},
        {35000.0f, 0.335755429f, 0.508971333f, 1.0f},   {40000.0f, 0.329113141f, 0.502752019f, 1.0f},
        {40001.0f, 0.32911316f, 0.502752019f, 1.0f},    {100000.0f, 0.32911316f, 0.502752019f, 1.0f},
    };
    for (const Row& row : rows)
    {
        const ColorRGBA c = CorrelatedColorTemperatureToRGB(row.kelvin);
        EXPECT_NEAR(c.r, row.r, 5e-6f) << row.kelvin << " K";
        EXPECT_NEAR(c.g, row.g, 5e-6f) << row.kelvin << " K";
        EXPECT_NEAR(c.b, row.b, 5e-6f) << row.kelvin << " K";
        EXPECT_EQ(c.a, 1.0f) << row.kelvin << " K";
    }
}
} // namespace
