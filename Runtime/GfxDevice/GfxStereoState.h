#pragma once
// Per-eye camera matrices of stereo rendering, with shadow copies of the two
// stereo constant buffers that every change is published to.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class StereoGlobalsSink;

// Eye values: 0 left, 1 right, 2 mono (read as eye 0).
// Matrix kinds are built-in matrix identifiers.
enum StereoMatrixKind : int32_t
{
    kStereoProjection = 0,
    kStereoView = 1,
    kStereoViewProjection = 3,
    kStereoWorldToCamera = 4,
    kStereoCameraToWorld = 5,
    kStereoCameraProjection = 16,
    kStereoCameraInvProjection = 17,
};

// The layout of a stereo constant buffer; index 0 is eye 0, 1 eye 1.
struct StereoGlobals
{
    Matrix4x4f deviceProjection[2];
    Matrix4x4f view[2];
    Matrix4x4f inverseView[2];
    Matrix4x4f viewProjection[2];
    Matrix4x4f cameraProjection[2];
    Matrix4x4f cameraInvProjection[2];
    Matrix4x4f worldToCamera[2];
    Matrix4x4f cameraToWorld[2];
    Vector4f cameraPosition[2];
};
static_assert(sizeof(StereoGlobals) == 1056, "the buffer layout shaders read");
static_assert(offsetof(StereoGlobals, cameraToWorld) == 896 && offsetof(StereoGlobals, cameraPosition) == 1024);

class GfxStereoState
{
public:
    GfxStereoState();

    // Null keeps the current sink.
    void Init(StereoGlobalsSink* sink, GfxDevice* device);

    void UpdateStereoViewProjection(int32_t eye);
    void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    void GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& out) const;
    void SetStereoViewport(int32_t eye, const RectInt& rect, bool deferApply);
    void SetStereoScissorRects(const RectInt rects[2]);
    void SaveStereoMatrices();
    void RestoreStereoMatrices();
    // Nothing to do with the mode in this player.
    void SetSinglePassStereo(int32_t) {}

    const StereoGlobals& GetMonoGlobals() const { return m_MonoGlobals; }
    const StereoGlobals& GetEyeGlobals() const { return m_EyeGlobals; }
    const RectInt& GetEyeViewport(int eye) const { return m_EyeViewports[eye]; }
    int32_t GetActiveEye() const { return m_ActiveEye; }
    void SetActiveEye(int32_t eye) { m_ActiveEye = eye; }
    bool AreMatricesSaved() const { return m_MatricesSaved != 0; }

private:
    void UpdateWorkingViewProjection(int e);
    void UpdateShadowViewProjection(int32_t eye);
    // The device projection of the owning device's (or the real device's) clip space.
    void AdjustProjection(const GfxDevice* device, Matrix4x4f& matrix) const;

    StereoGlobals m_MonoGlobals;
    StereoGlobals m_EyeGlobals;
    StereoGlobals m_SavedEyeGlobals;
    RectInt m_EyeViewports[2];
    RectInt m_EyeScissorRects[2];
    Matrix4x4f m_DeviceProjection[2];
    Matrix4x4f m_View[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_CameraProjection[2];
    Matrix4x4f m_CameraInvProjection[2];
    Matrix4x4f m_WorldToCamera[2];
    Matrix4x4f m_CameraToWorld[2];
    Matrix4x4f m_Projection[2];
    int32_t m_ActiveEye = 2;
    StereoGlobalsSink* m_Sink;
    GfxDevice* m_Device = nullptr;
    uint8_t m_MatricesSaved = 0;
};
