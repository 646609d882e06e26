#pragma once
// Low-frequency incoming light: nine coefficients per colour channel, stored
// already convolved with the cosine lobe so that evaluation is a plain
// polynomial in the normal, P = (1, y, z, x, xy, yz, 3zz - 1, xz, xx - yy).
struct ColorRGBA;
struct Vector3f;
struct Vector4f;
struct SphericalHarmonicsL1;

// The evaluation constants of the real basis (signs included), times 1, 2/3
// and 1/4 for bands 0, 1 and 2. Shader set-up code reads the same table, and
// the probe projected from the skybox scales each coefficient's sums by it.
extern const float AmbientProbeScale[9];

struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kFloatCount = 27;

    // Channel-major: coefficient k of channel c (0 red, 1 green, 2 blue) is at 9c + k.
    float sh[kFloatCount];

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    float* GetChannelCoefficients(int channel) { return sh + kCoefficientCount * channel; }
    const float* GetChannelCoefficients(int channel) const { return sh + kCoefficientCount * channel; }

    void AddAmbientLight(const ColorRGBA& color);
    // The direction is not normalised.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBA& color);

    // Seven vectors in the order of the shader constants SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC.
    void GetShaderConstants(Vector4f out[7]) const;
    // The normals are not normalised; alpha is 1. Nothing for count <= 0.
    void Evaluate(const Vector3f* normals, int count, ColorRGBA* outColors) const;

    // Band 1 doubled on the way up; see SphericalHarmonicsL1::SetFromL2 for the way down.
    void SetFromL1(const SphericalHarmonicsL1& l1);
    void AddWeightedL1(const SphericalHarmonicsL1& l1, float weight);

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

struct SphericalHarmonicsL1
{
    // Per channel (constant, x, y, z): the L2 coefficients 0, 3, 1, 2.
    float sh[12];

    void SetZero();
    void AddWeighted(const SphericalHarmonicsL1& other, float weight);
    // Band-1 terms copied without a factor, band 2 dropped.
    void SetFromL2(const SphericalHarmonicsL2& l2);
};
