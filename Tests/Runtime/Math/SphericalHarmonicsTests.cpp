#include "Runtime/Math/SphericalHarmonics.h"

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include "Tests/Runtime/Math/TransferTestVisitors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

TEST(SphericalHarmonicsL2, DirectionalLightCoefficients)
{
    struct Case
    {
        Vector3f direction;
        float red[9];
    } cases[] = {
        {Vector3f(0, 0, 1), {0.235294f, 0, 0.470588f, 0, 0, 0, 0.147059f, 0, 0}},
        // Not normalised: coefficient 2 doubles, coefficient 6 is 5/68 * (3 * 4 - 1).
        {Vector3f(0, 0, 2), {0.235294f, 0, 0.941176f, 0, 0, 0, 0.808824f, 0, 0}},
        {Vector3f(1, 0, 0), {0.235294f, 0, 0, 0.470588f, 0, 0, -0.073529f, 0, 0.220588f}},
    };
    for (const Case& c : cases)
    {
        SphericalHarmonicsL2 sh = Zero();
        sh.AddDirectionalLight(c.direction, ColorRGBA(1, 0, 0, 1));
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_NEAR(sh.sh[k], c.red[k], 2e-6f) << "coefficient " << k;
            EXPECT_EQ(sh.sh[9 + k], 0.0f);
            EXPECT_EQ(sh.sh[18 + k], 0.0f);
        }
    }
}

TEST(SphericalHarmonicsL2, DirectionalLightEvaluatesToItsColourAlongItsDirection)
{
    const Vector3f directions[] = {Vector3f(0, 0, 1), Vector3f(0.6f, 0.8f, 0), Vector3f(-0.48f, 0.6f, 0.64f)};
    for (const Vector3f& d : directions)
    {
        SphericalHarmonicsL2 sh = Zero();
        sh.AddDirectionalLight(d, ColorRGBA(0.5f, 1.0f, 2.0f, 1));
        ColorRGBA out;
        sh.Evaluate(&d, 1, &out);
        EXPECT_NEAR(out.r, 0.5f, 1e-5f);
        EXPECT_NEAR(out.g, 1.0f, 1e-5f);
        EXPECT_NEAR(out.b, 2.0f, 1e-5f);
        EXPECT_EQ(out.a, 1.0f);
        // The shader-constant path equals the plain coefficient sum.
        const float P[9] = {
            1, d.y, d.z, d.x, d.x * d.y, d.y * d.z, 3 * d.z * d.z - 1, d.x * d.z, d.x * d.x - d.y * d.y};
        float sum = 0;
        for (int k = 0; k < 9; ++k)
            sum += sh.sh[k] * P[k];
        EXPECT_NEAR(out.r, sum, 1e-6f);
    }
}

TEST(SphericalHarmonicsL2, AmbientLightIsConstant)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(ColorRGBA(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(sh.sh[0], 0.2f);
    EXPECT_EQ(sh.sh[9], 0.3f);
    EXPECT_EQ(sh.sh[18], 0.4f);
    const Vector3f normals[3] = {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0.6f, 0.8f)};
    ColorRGBA out[3];
    sh.Evaluate(normals, 3, out);
    for (const ColorRGBA& c : out)
        EXPECT_EQ(c, ColorRGBA(0.2f, 0.3f, 0.4f, 1.0f));
    ColorRGBA untouched(9, 9, 9, 9);
    sh.Evaluate(normals, 0, &untouched);
    EXPECT_EQ(untouched.r, 9.0f);
}

TEST(SphericalHarmonicsL2, ShaderConstantsOfZero)
{
    Vector4f out[7];
    Zero().GetShaderConstants(out);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(out[i].x == 0 && out[i].y == 0 && out[i].z == 0 && out[i].w == 0) << i;
    EXPECT_TRUE(out[6].x == 0 && out[6].y == 0 && out[6].z == 0 && out[6].w == 1);
}

TEST(SphericalHarmonicsL2, ShaderConstantLayout)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i + 1);
    Vector4f out[7];
    sh.GetShaderConstants(out);
    // Green: coefficients 10..18.
    EXPECT_TRUE(out[1].x == 13 && out[1].y == 11 && out[1].z == 12 && out[1].w == 10 - 16);
    EXPECT_TRUE(out[4].x == 14 && out[4].y == 15 && out[4].z == 48 && out[4].w == 17);
    EXPECT_TRUE(out[6].x == 9 && out[6].y == 18 && out[6].z == 27 && out[6].w == 1);
}

TEST(SphericalHarmonics, L1ConversionsDoubleBandOne)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i + 1);
    SphericalHarmonicsL1 l1;
    l1.SetFromL2(sh);
    EXPECT_EQ(l1.sh[0], 1.0f);
    EXPECT_EQ(l1.sh[1], 4.0f); // x is L2 coefficient 3
    EXPECT_EQ(l1.sh[2], 2.0f);
    EXPECT_EQ(l1.sh[3], 3.0f);
    SphericalHarmonicsL2 back;
    back.SetFromL1(l1);
    const float expected[9] = {1, 4, 6, 8, 0, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(back.sh[k], expected[k]) << k;
    SphericalHarmonicsL2 accumulated = Zero();
    accumulated.AddWeightedL1(l1, 0.5f);
    EXPECT_EQ(accumulated.sh[1], 2.0f);
}

TEST(SphericalHarmonicsL2, SumsAndTransferNames)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    a.sh[5] = 1.0f;
    b.sh[5] = 2.0f;
    a += b;
    a.AddWeighted(b, 0.25f);
    EXPECT_EQ(a.sh[5], 3.5f);
    transfer_test::RecordingTransfer recorder;
    a.Transfer(recorder);
    ASSERT_EQ(recorder.lines.size(), 27u);
    EXPECT_EQ(recorder.lines[0], "sh[ 0] : float");
    EXPECT_EQ(recorder.lines[26], "sh[26] : float");
}
} // namespace
