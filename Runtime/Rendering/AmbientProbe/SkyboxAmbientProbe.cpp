#include "Runtime/Rendering/AmbientProbe/SkyboxAmbientProbe.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Rendering/Camera/DeviceRenderState.h"
#include "Runtime/Rendering/Camera/SkyboxRendering.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"
#include "Runtime/Rendering/Texture/TemporaryRenderTexturePool.h"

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
// Render-texture formats: 8 bits a channel, and half floats (which keep a
// bright sky above 1).
const RenderTextureFormat kProbeTargetDefault = 0;
const RenderTextureFormat kProbeTargetHalf = 2;
const uint32_t kClearColorDepthStencil = 7;

struct ProbeTarget
{
    RenderTexture* texture = nullptr;
    int readbackFormat = 0;
};

ProbeTarget GetProbeTarget(TemporaryRenderTexturePool& pool)
{
    ProbeTarget target;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr && caps->supportsRenderTextureFormat[kProbeTargetHalf] != 0)
    {
        target.texture = pool.GetTemporary2D(kAmbientProbeFaceSize, kAmbientProbeFaceSize, 0, kProbeTargetHalf,
                                             kRenderTextureReadWriteDefault);
        target.readbackFormat = kAmbientProbeReadbackARGBFloat;
    }
    if (target.texture == nullptr)
    {
        target.texture = pool.GetTemporary2D(kAmbientProbeFaceSize, kAmbientProbeFaceSize, 0, kProbeTargetDefault,
                                             kRenderTextureReadWriteDefault);
        target.readbackFormat = kAmbientProbeReadbackARGB32;
    }
    return target;
}

Vector3f SunDirection()
{
    const Vector3f forward(0, 0, -1);
    RenderSettings* settings = GetRenderSettings();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    Transform* transform = sun != nullptr ? sun->GetTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(forward) : forward;
}

void DrawSkyboxForFace(Material& skybox, int face)
{
    if (skybox.GetPassCount() == kSixSidedSkyboxPassCount)
        DrawSkyboxFacePass(skybox, kFacePasses[face]);
    else
        DrawSkyboxAllPasses(skybox);
}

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

bool ComputeSkyboxAmbientProbe(Material* skybox, SphericalHarmonicsL2& probe)
{
    probe.SetZero();
    if (skybox == nullptr)
        return false;
    return RenderSkyboxAmbientProbe(*skybox, probe);
}

bool RenderSkyboxAmbientProbe(Material& skybox, SphericalHarmonicsL2& probe)
{
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const ProbeTarget target = pool != nullptr ? GetProbeTarget(*pool) : ProbeTarget();
    if (target.texture == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    DeviceRenderState savedState;
    SaveDeviceRenderState(savedState);
    Image face(kAmbientProbeFaceSize, kAmbientProbeFaceSize, target.readbackFormat);
    RenderTexture::SetActive(target.texture, 0, -1, 0, 0);
    const bool savedInvertCulling = device.GetInvertCulling();
    device.SetInvertCulling(true);
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    const Vector3f sun = SunDirection();
    device.SetBuiltinVector(kBuiltinVectorWorldSpaceLightPos0, Vector4f(sun.x, sun.y, sun.z, 0.0f));
    device.SetBuiltinVector(kBuiltinVectorMainLightColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    const bool convertToLinear = target.texture->GetSRGBReadWrite() || GetActiveColorSpace() == 0;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool flipRows = caps == nullptr || !caps->usesOpenGLTextureCoords;
    for (int faceIndex = 0; faceIndex < kCubeFaceCount; ++faceIndex)
    {
        device.SetViewMatrix(CubeFaceViewMatrix(faceIndex));
        device.Clear(kClearColorDepthStencil, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        DrawSkyboxForFace(skybox, faceIndex);
        device.ReadbackImage(face, 0, 0, kAmbientProbeFaceSize, kAmbientProbeFaceSize, 0, 0);
        if (flipRows)
            face.FlipImageY();
        AddCubeFaceToAmbientProbe(face, faceIndex, convertToLinear, probe);
    }

    device.SetInvertCulling(savedInvertCulling);
    RestoreDeviceRenderState(savedState);
    pool->ReleaseTemporary(target.texture);
    if (beganFrame)
        device.EndFrame();
    return true;
}
