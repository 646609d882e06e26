#include "Runtime/Rendering/AmbientProbe/SkyboxAmbientProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Rendering/Image/Image.h"

namespace
{
const int kSize = 64;

// A read-back face of 64 x 64 texels, alpha first, filled per texel.
struct FacePixels
{
    FacePixels(int format, const std::function<float(int column, int row, int channel)>& value) : format(format)
    {
        const int pixelBytes = format == kAmbientProbeReadbackARGBFloat ? 16 : 4;
        bytes.assign(size_t(kSize) * kSize * pixelBytes, 0);
        for (int row = 0; row < kSize; ++row)
        {
            for (int column = 0; column < kSize; ++column)
            {
                uint8_t* pixel = bytes.data() + (size_t(row) * kSize + column) * pixelBytes;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const float v = value(column, row, channel);
                    if (format == kAmbientProbeReadbackARGBFloat)
                        std::memcpy(pixel + 4 * (1 + channel), &v, 4);
                    else
                        pixel[1 + channel] = uint8_t(std::lround(v * 255.0f));
                }
            }
        }
    }
    ImageReference View() { return ImageReference(kSize, kSize, kSize * (format == 6 ? 16 : 4), format, bytes.data()); }

    int format;
    std::vector<uint8_t> bytes;
};

SphericalHarmonicsL2 ProbeOfSky(int format, bool toLinear,
                                const std::function<float(int face, int column, int row, int channel)>& sky)
{
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        FacePixels pixels(format, [&](int column, int row, int channel) { return sky(face, column, row, channel); });
        EXPECT_TRUE(AddCubeFaceToAmbientProbe(pixels.View(), face, toLinear, probe));
    }
    return probe;
}

TEST(SkyboxAmbientProbe, AUniformWhiteSkyGivesOnlyTheConstantTermOfOne)
{
    for (int format : {kAmbientProbeReadbackARGBFloat, kAmbientProbeReadbackARGB32})
    {
        const SphericalHarmonicsL2 probe = ProbeOfSky(format, false, [](int, int, int, int) { return 1.0f; });
        for (int channel = 0; channel < 3; ++channel)
        {
            const float* c = probe.GetChannelCoefficients(channel);
            EXPECT_NEAR(c[0], 1.0f, 1e-4f) << "format " << format << " channel " << channel;
            for (int k = 1; k < 9; ++k)
                EXPECT_NEAR(c[k], 0.0f, 1e-5f) << "format " << format << " coefficient " << k;
        }
    }
}

TEST(SkyboxAmbientProbe, LightFromOneFaceLeansTheProbeTowardsIt)
{
    // Coefficients 3, 1 and 2 follow x, y and z once scaled (both signs of the
    // basis and of the scale table included).
    const struct
    {
        int face;
        int coefficient;
        float sign;
    } cases[] = {{0, 3, 1}, {1, 3, -1}, {2, 1, 1}, {3, 1, -1}, {4, 2, 1}, {5, 2, -1}};
    for (const auto& c : cases)
    {
        const SphericalHarmonicsL2 probe = ProbeOfSky(kAmbientProbeReadbackARGBFloat, false,
                                                      [&](int face, int, int, int channel) {
                                                          return face == c.face && channel == 0 ? 1.0f : 0.0f;
                                                      });
        const float* red = probe.GetChannelCoefficients(0);
        EXPECT_NEAR(red[0], 1.0f / 6.0f, 1e-4f) << "face " << c.face;
        EXPECT_GT(red[c.coefficient] * c.sign, 0.05f) << "face " << c.face;
        for (int axis : {1, 2, 3})
        {
            if (axis != c.coefficient)
            {
                EXPECT_NEAR(red[axis], 0.0f, 1e-5f) << "face " << c.face << " coefficient " << axis;
            }
        }
        EXPECT_EQ(probe.GetChannelCoefficients(1)[0], 0.0f);
        EXPECT_EQ(probe.GetChannelCoefficients(2)[0], 0.0f);
    }
}

TEST(SkyboxAmbientProbe, RowsAndColumnsOfAFaceMapToTheirDirections)
{
    // On +X the upper rows look up (+y) and the left columns towards +z.
    const SphericalHarmonicsL2 upper = ProbeOfSky(kAmbientProbeReadbackARGBFloat, false,
                                                  [](int face, int, int row, int) { return face == 0 && row < 32 ? 1.0f : 0.0f; });
    EXPECT_GT(upper.GetChannelCoefficients(0)[1], 0.01f);
    EXPECT_NEAR(upper.GetChannelCoefficients(0)[2], 0.0f, 1e-5f);
    const SphericalHarmonicsL2 left = ProbeOfSky(kAmbientProbeReadbackARGBFloat, false,
                                                 [](int face, int column, int, int) { return face == 0 && column < 32 ? 1.0f : 0.0f; });
    EXPECT_GT(left.GetChannelCoefficients(0)[2], 0.01f);
    EXPECT_NEAR(left.GetChannelCoefficients(0)[1], 0.0f, 1e-5f);
}

TEST(SkyboxAmbientProbe, GammaColoursAreConvertedBeforeProjection)
{
    const struct
    {
        int format;
        float stored;
        bool toLinear;
        float constant;
    } cases[] = {
        {kAmbientProbeReadbackARGB32, 128.0f / 255.0f, false, 128.0f / 255.0f},
        {kAmbientProbeReadbackARGB32, 128.0f / 255.0f, true, GammaToLinearSpace(128.0f / 255.0f)},
        {kAmbientProbeReadbackARGBFloat, 2.0f, true, std::pow(2.0f, 2.2f)},
        {kAmbientProbeReadbackARGBFloat, 2.0f, false, 2.0f},
        {kAmbientProbeReadbackARGBFloat, 0.02f, true, 0.02f / 12.92f},
    };
    for (const auto& c : cases)
    {
        const SphericalHarmonicsL2 probe =
            ProbeOfSky(c.format, c.toLinear, [&](int, int, int, int) { return c.stored; });
        EXPECT_NEAR(probe.GetChannelCoefficients(2)[0], c.constant, c.constant * 1e-4f)
            << c.format << " " << c.stored << " " << c.toLinear;
    }
}

TEST(SkyboxAmbientProbe, FacesItCannotReadAddNothing)
{
    FacePixels good(kAmbientProbeReadbackARGB32, [](int, int, int) { return 1.0f; });
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4, 255);
    const struct
    {
        ImageReference image;
        int face;
    } cases[] = {
        {ImageReference(kSize, kSize, kSize * 4, 4, rgba.data()), 0},
        {ImageReference(kSize, kSize, kSize * 4, 5, nullptr), 0},
        {ImageReference(kSize, kSize, kSize * 2, 5, rgba.data()), 0},
        {ImageReference(0, kSize, kSize * 4, 5, rgba.data()), 0},
        {good.View(), 6},
        {good.View(), -1},
    };
    for (const auto& c : cases)
    {
        SphericalHarmonicsL2 probe;
        probe.SetZero();
        EXPECT_FALSE(AddCubeFaceToAmbientProbe(c.image, c.face, false, probe));
        for (float value : probe.sh)
            EXPECT_EQ(value, 0.0f);
    }
}

TEST(SkyboxAmbientProbe, FacesHaveTheirPassAndLookAlongTheirAxis)
{
    const int passes[kCubeFaceCount] = {2, 3, 4, 5, 0, 1};
    const Vector3f axes[kCubeFaceCount] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                           Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        EXPECT_EQ(SkyboxPassForCubeFace(face), passes[face]);
        // The face's centre direction comes out straight ahead in view space,
        // and a texel direction at (u, v) at (u, v, -1).
        const Matrix4x4f view = CubeFaceViewMatrix(face);
        const Vector3f ahead = view.MultiplyVector3(axes[face]);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
        EXPECT_NEAR(ahead.y, 0.0f, 1e-6f);
        EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
        const CubeFaceBasis& basis = CubeFaceBases[face];
        const Vector3f texel = view.MultiplyVector3(basis.a * 0.5f + basis.b * -0.25f - basis.c);
        EXPECT_NEAR(texel.x, 0.5f, 1e-6f) << face;
        EXPECT_NEAR(texel.y, -0.25f, 1e-6f) << face;
        EXPECT_NEAR(texel.z, -1.0f, 1e-6f) << face;
    }
}
} // namespace
