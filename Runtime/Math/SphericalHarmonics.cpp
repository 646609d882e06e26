#include "Runtime/Math/SphericalHarmonics.h"

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

namespace
{
const float kBand0Normalization = 0.282094806f;
const float kBand1Normalization = 0.488602519f;
const float kMixedNormalization = 1.09254849f;       // xy, yz, xz
const float kZZNormalization = 0.946174681f;         // applied to zz - 1/3
const float kXXYYNormalization = 0.546274245f;       // xx - yy
const float kDirectionalNormalization = 2.95679307f; // 16 pi / 17

float ChannelOf(const ColorRGBA& color, int channel)
{
    return channel == 0 ? color.r : (channel == 1 ? color.g : color.b);
}
} // namespace

const float AmbientProbeScale[9] = {0.28209478f,  -0.32573497f, 0.32573497f,  -0.32573497f, 0.27313709f,
                                     -0.27313709f, 0.07884789f,  -0.27313709f, 0.13656855f};

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBA& color)
{
    sh[0] += color.r;
    sh[9] += color.g;
    sh[18] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBA& color)
{
    // The signs of the real basis (-y, z, -x, xy, -yz, ..., -xz) cancel against
    // the signs of the evaluation table, so every factor is positive.
    const float n = kDirectionalNormalization;
    const float factors[9] = {
        n * kBand0Normalization * AmbientProbeScale[0], n * kBand1Normalization * -AmbientProbeScale[1],
        n * kBand1Normalization * AmbientProbeScale[2], n * kBand1Normalization * -AmbientProbeScale[3],
        n * kMixedNormalization * AmbientProbeScale[4], n * kMixedNormalization * -AmbientProbeScale[5],
        n * kZZNormalization * AmbientProbeScale[6],    n * kMixedNormalization * -AmbientProbeScale[7],
        n * kXXYYNormalization * AmbientProbeScale[8],
    };
    const float basis[9] = {
        1.0f, d.y, d.z, d.x, d.x * d.y, d.y * d.z, d.z * d.z - 1.0f / 3.0f, d.x * d.z, d.x * d.x - d.y * d.y};
    for (int c = 0; c < 3; ++c)
    {
        float v = ChannelOf(color, c);
        float* coefficients = GetChannelCoefficients(c);
        for (int k = 0; k < 9; ++k)
            coefficients[k] += v * factors[k] * basis[k];
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[7]) const
{
    for (int c = 0; c < 3; ++c)
    {
        const float* C = GetChannelCoefficients(c);
        out[c] = Vector4f(C[3], C[1], C[2], C[0] - C[6]);
        out[3 + c] = Vector4f(C[4], C[5], 3.0f * C[6], C[7]);
    }
    out[6] = Vector4f(sh[8], sh[17], sh[26], 1.0f);
}

void SphericalHarmonicsL2::Evaluate(const Vector3f* normals, int count, ColorRGBA* outColors) const
{
    if (count <= 0)
        return;
    Vector4f constants[7];
    GetShaderConstants(constants);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = normals[i];
        const float linear[4] = {n.x, n.y, n.z, 1.0f};
        const float quadratic[4] = {n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z};
        const float xxyy = n.x * n.x - n.y * n.y;
        float channels[3];
        for (int c = 0; c < 3; ++c)
        {
            const Vector4f& a = constants[c];
            const Vector4f& b = constants[3 + c];
            channels[c] = a.x * linear[0] + a.y * linear[1] + a.z * linear[2] + a.w * linear[3] + b.x * quadratic[0] +
                          b.y * quadratic[1] + b.z * quadratic[2] + b.w * quadratic[3] + (&constants[6].x)[c] * xxyy;
        }
        outColors[i] = ColorRGBA(channels[0], channels[1], channels[2], 1.0f);
    }
}

void SphericalHarmonicsL2::SetFromL1(const SphericalHarmonicsL1& l1)
{
    for (int c = 0; c < 3; ++c)
    {
        const float* in = l1.sh + 4 * c;
        float* out = GetChannelCoefficients(c);
        out[0] = in[0];
        out[1] = 2.0f * in[2];
        out[2] = 2.0f * in[3];
        out[3] = 2.0f * in[1];
        for (int k = 4; k < 9; ++k)
            out[k] = 0.0f;
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const SphericalHarmonicsL1& l1, float weight)
{
    SphericalHarmonicsL2 expanded;
    expanded.SetFromL1(l1);
    AddWeighted(expanded, weight);
}

void SphericalHarmonicsL1::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

void SphericalHarmonicsL1::AddWeighted(const SphericalHarmonicsL1& other, float weight)
{
    for (int i = 0; i < 12; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL1::SetFromL2(const SphericalHarmonicsL2& l2)
{
    for (int c = 0; c < 3; ++c)
    {
        const float* in = l2.GetChannelCoefficients(c);
        float* out = sh + 4 * c;
        out[0] = in[0];
        out[1] = in[3];
        out[2] = in[1];
        out[3] = in[2];
    }
}
