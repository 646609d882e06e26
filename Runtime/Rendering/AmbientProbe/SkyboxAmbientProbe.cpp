#include "Runtime/Rendering/AmbientProbe/SkyboxAmbientProbe.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Rendering/Image/Image.h"

const CubeFaceBasis CubeFaceBases[kCubeFaceCount] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

namespace
{
const int kFacePasses[kCubeFaceCount] = {2, 3, 4, 5, 0, 1};
const float kFourPi = 12.566371f;

// Basis k of a unit direction, constant included.
void EvaluateBasis(const Vector3f& d, float out[SphericalHarmonicsL2::kCoefficientCount])
{
    out[0] = 0.2820948f;
    out[1] = -d.y * 0.4886025f;
    out[2] = d.z * 0.4886025f;
    out[3] = -d.x * 0.4886025f;
    out[4] = d.x * d.y * 1.0925485f;
    out[5] = -d.y * d.z * 1.0925485f;
    out[6] = (d.z * d.z - 1.0f / 3.0f) * 0.9461747f;
    out[7] = -d.x * d.z * 1.0925485f;
    out[8] = (d.x * d.x - d.y * d.y) * 0.5462742f;
}

void ReadTexel(const uint8_t* pixel, int format, float rgb[3])
{
    if (format == kAmbientProbeReadbackARGBFloat)
    {
        float argb[4];
        std::memcpy(argb, pixel, sizeof(argb));
        rgb[0] = argb[1];
        rgb[1] = argb[2];
        rgb[2] = argb[3];
        return;
    }
    for (int channel = 0; channel < 3; ++channel)
        rgb[channel] = pixel[1 + channel] * (1.0f / 255.0f);
}
} // namespace

int SkyboxPassForCubeFace(int face)
{
    return face >= 0 && face < kCubeFaceCount ? kFacePasses[face] : 0;
}

Matrix4x4f CubeFaceViewMatrix(int face)
{
    const CubeFaceBasis& basis = CubeFaceBases[face >= 0 && face < kCubeFaceCount ? face : 0];
    Matrix4x4f view;
    view.SetBasisTransposed(basis.a, basis.b, basis.c);
    return view;
}

bool AddCubeFaceToAmbientProbe(const ImageReference& face, int faceIndex, bool convertToLinear,
                               SphericalHarmonicsL2& probe)
{
    const int format = face.GetFormat();
    if (format != kAmbientProbeReadbackARGB32 && format != kAmbientProbeReadbackARGBFloat)
        return false;
    const int width = face.GetWidth();
    const int height = face.GetHeight();
    const int pixelBytes = format == kAmbientProbeReadbackARGBFloat ? 16 : 4;
    if (faceIndex < 0 || faceIndex >= kCubeFaceCount || face.GetImageData() == nullptr || width <= 0 ||
        height <= 0 || face.GetRowBytes() < width * pixelBytes)
        return false;

    const CubeFaceBasis& basis = CubeFaceBases[faceIndex];
    SphericalHarmonicsL2 sums;
    sums.SetZero();
    float weightSum = 0.0f;
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* pixels = face.GetImageData() + size_t(row) * size_t(face.GetRowBytes());
        const float v = row * (2.0f / height) + (1.0f / height - 1.0f);
        for (int column = 0; column < width; ++column)
        {
            const float u = column * (2.0f / width) + (1.0f / width - 1.0f);
            // Solid angle of the texel on the cube face at distance 1.
            const float lengthSquared = 1.0f + u * u + v * v;
            const float weight = 4.0f / (lengthSquared * std::sqrt(lengthSquared));
            const Vector3f direction = Normalize(basis.a * u + basis.b * v - basis.c);
            float rgb[3];
            ReadTexel(pixels + size_t(column) * pixelBytes, format, rgb);
            if (convertToLinear)
            {
                for (float& channel : rgb)
                    channel = GammaToLinearSpace(channel);
            }
            float shBasis[SphericalHarmonicsL2::kCoefficientCount];
            EvaluateBasis(direction, shBasis);
            for (int channel = 0; channel < 3; ++channel)
            {
                float* coefficients = sums.GetChannelCoefficients(channel);
                const float weighted = rgb[channel] * weight;
                for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
                    coefficients[k] += weighted * shBasis[k];
            }
            weightSum += weight;
        }
    }

    for (int channel = 0; channel < 3; ++channel)
    {
        float* coefficients = sums.GetChannelCoefficients(channel);
        for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            coefficients[k] *= AmbientProbeScale[k];
    }
    probe.AddWeighted(sums, kFourPi / weightSum / kCubeFaceCount);
    return true;
}
