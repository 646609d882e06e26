#include "Runtime/Rendering/Camera/SkyboxRendering.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Rendering/Material.h"

namespace
{
struct SkyboxFace
{
    Vector3f normal;
    Vector3f right;
    Vector3f up;
};

// By pass of a six-sided skybox; right and up as a viewer inside the cube
// sees the face.
const SkyboxFace kSkyboxFaces[kSixSidedSkyboxPassCount] = {
    {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
};

void EmitSkyboxFace(GfxDevice& device, const SkyboxFace& face)
{
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        const Vector3f position = face.normal + face.right * corner[0] + face.up * corner[1];
        device.ImmediateTexCoordAll((corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f, 0.0f);
        device.ImmediateVertex(position.x, position.y, position.z);
    }
}

void DrawSkyboxFaces(GfxDevice& device, int first, int count)
{
    device.ImmediateBegin(kPrimitiveQuads, ~0u);
    for (int face = first; face < first + count; ++face)
        EmitSkyboxFace(device, kSkyboxFaces[face]);
    device.ImmediateEnd();
}
} // namespace

void DrawSkyboxFacePass(Material& material, int32_t pass)
{
    if (pass < 0 || pass >= kSixSidedSkyboxPassCount)
        return;
    GfxDevice& device = GetGfxDevice();
    // The sky stays around the viewer: no world transform.
    device.SetWorldMatrix(Matrix4x4f::identity);
    material.SetPass(pass);
    DrawSkyboxFaces(device, pass, 1);
}

void DrawSkyboxAllPasses(Material& material)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int32_t passCount = material.GetPassCount();
    for (int32_t pass = 0; pass < passCount; ++pass)
    {
        material.SetPass(pass);
        DrawSkyboxFaces(device, 0, kSixSidedSkyboxPassCount);
    }
}
