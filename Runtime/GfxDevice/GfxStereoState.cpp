#include "Runtime/GfxDevice/GfxStereoState.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoGlobalsSink.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
class DefaultStereoGlobalsSink final : public StereoGlobalsSink
{
public:
    void ApplyViewport(const RectInt&) override {}
    void SetScissorRects(const RectInt[2]) override {}
    void ApplyScissorRect(const RectInt&) override {}
    void SetActiveEye(int, bool) override {}
    void ReservedHook() override {}
    void RestoreGlobals(int, const void*) override {}
    void WriteMatrix(int, uint32_t, const Matrix4x4f&) override {}
    void WriteVector(int, uint32_t, const Vector4f&) override {}
    void StereoDrawHook() override {}
};

DefaultStereoGlobalsSink gDefaultSink;

int EyeIndex(int32_t eye)
{
    return eye == 1 ? 1 : 0;
}

void ReportError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
}

uint32_t OffsetOf(const StereoGlobals& globals, const void* member)
{
    return static_cast<uint32_t>(static_cast<const unsigned char*>(member) -
                                 reinterpret_cast<const unsigned char*>(&globals));
}
} // namespace

StereoGlobalsSink& GetDefaultStereoGlobalsSink()
{
    return gDefaultSink;
}

GfxStereoState::GfxStereoState() : m_Sink(&gDefaultSink)
{
    std::memset(static_cast<void*>(&m_MonoGlobals), 0, sizeof(m_MonoGlobals));
    std::memset(static_cast<void*>(&m_EyeGlobals), 0, sizeof(m_EyeGlobals));
    std::memset(static_cast<void*>(&m_SavedEyeGlobals), 0, sizeof(m_SavedEyeGlobals));
    for (int eye = 0; eye < 2; ++eye)
    {
        m_EyeViewports[eye] = RectInt(0, 0, 0, 0);
        m_EyeScissorRects[eye] = RectInt(0, 0, 0, 0);
        m_DeviceProjection[eye] = Matrix4x4f::identity;
        m_View[eye] = Matrix4x4f::identity;
        m_ViewProjection[eye] = Matrix4x4f::identity;
        m_CameraProjection[eye] = Matrix4x4f::identity;
        m_CameraInvProjection[eye] = Matrix4x4f::identity;
        m_WorldToCamera[eye] = Matrix4x4f::identity;
        m_CameraToWorld[eye] = Matrix4x4f::identity;
        m_Projection[eye] = Matrix4x4f::identity;
    }
}

void GfxStereoState::Init(StereoGlobalsSink* sink, GfxDevice* device)
{
    if (sink != nullptr)
        m_Sink = sink;
    m_Device = device;
    if (m_Device != nullptr)
        m_Device->SetSinglePassStereo(0);
    m_ActiveEye = 2;
    if (m_Device != nullptr)
        m_Device->SetStereoTargetEyeMask(3);
    m_MatricesSaved = 0;
}

void GfxStereoState::AdjustProjection(const GfxDevice* device, Matrix4x4f& matrix) const
{
    if (device == nullptr)
        return;
    const bool invertY = m_Device != nullptr && m_Device->GetInvertProjectionMatrix();
    device->CalculateDeviceProjectionMatrix(matrix, GetGraphicsCaps()->usesOpenGLTextureCoords, invertY);
}

void GfxStereoState::UpdateWorkingViewProjection(int e)
{
    MultiplyMatrices4x4(&m_DeviceProjection[e], &m_View[e], &m_ViewProjection[e]);
}

void GfxStereoState::UpdateShadowViewProjection(int32_t eye)
{
    const int e = EyeIndex(eye);
    StereoGlobals& globals = eye == 2 ? m_MonoGlobals : m_EyeGlobals;
    MultiplyMatrices4x4(&globals.deviceProjection[e], &globals.view[e], &globals.viewProjection[e]);
    m_Sink->WriteMatrix(eye == 2 ? 0 : 1, OffsetOf(globals, &globals.viewProjection[e]), globals.viewProjection[e]);
}

void GfxStereoState::UpdateStereoViewProjection(int32_t eye)
{
    UpdateWorkingViewProjection(EyeIndex(eye));
    UpdateShadowViewProjection(eye);
}

void GfxStereoState::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    const int e = EyeIndex(eye);
    switch (kind)
    {
        case kStereoProjection:
        {
            m_Projection[e] = matrix;
            m_DeviceProjection[e] = matrix;
            const GfxDevice* real = GetRealGfxDevice();
            AdjustProjection(real != nullptr ? real : m_Device, m_DeviceProjection[e]);
            break;
        }
        case kStereoView:
            m_View[e] = matrix;
            UpdateWorkingViewProjection(e);
            break;
        case kStereoWorldToCamera: m_WorldToCamera[e] = matrix; break;
        case kStereoCameraToWorld: m_CameraToWorld[e] = matrix; break;
        case kStereoCameraProjection: m_CameraProjection[e] = matrix; break;
        case kStereoCameraInvProjection: m_CameraInvProjection[e] = matrix; break;
        default: ReportError("Trying to set an unsupported stereo matrix."); break;
    }

    StereoGlobals& globals = eye == 2 ? m_MonoGlobals : m_EyeGlobals;
    const int buffer = eye == 2 ? 0 : 1;
    Matrix4x4f* target = nullptr;
    switch (kind)
    {
        case kStereoProjection:
            globals.deviceProjection[e] = matrix;
            AdjustProjection(m_Device, globals.deviceProjection[e]);
            target = &globals.deviceProjection[e];
            break;
        case kStereoView:
            globals.view[e] = matrix;
            InvertMatrix4x4Full(matrix, globals.inverseView[e]);
            m_Sink->WriteMatrix(buffer, OffsetOf(globals, &globals.view[e]), globals.view[e]);
            m_Sink->WriteMatrix(buffer, OffsetOf(globals, &globals.inverseView[e]), globals.inverseView[e]);
            m_Sink->WriteMatrix(buffer, OffsetOf(globals, &globals.viewProjection[e]), globals.viewProjection[e]);
            UpdateStereoViewProjection(eye);
            return;
        case kStereoWorldToCamera:
            globals.worldToCamera[e] = matrix;
            target = &globals.worldToCamera[e];
            break;
        case kStereoCameraToWorld:
            globals.cameraToWorld[e] = matrix;
            m_Sink->WriteMatrix(buffer, OffsetOf(globals, &globals.cameraToWorld[e]), matrix);
            globals.cameraPosition[e] = Vector4f(matrix[12], matrix[13], matrix[14], 1.0f);
            m_Sink->WriteVector(buffer, OffsetOf(globals, &globals.cameraPosition[e]), globals.cameraPosition[e]);
            return;
        case kStereoCameraProjection:
            globals.cameraProjection[e] = matrix;
            target = &globals.cameraProjection[e];
            break;
        case kStereoCameraInvProjection:
            globals.cameraInvProjection[e] = matrix;
            target = &globals.cameraInvProjection[e];
            break;
        default: ReportError("Invalid param to SetStereoMatrix()"); return;
    }
    m_Sink->WriteMatrix(buffer, OffsetOf(globals, target), *target);
}

void GfxStereoState::GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& out) const
{
    const int e = EyeIndex(eye);
    switch (kind)
    {
        case kStereoProjection: out = m_Projection[e]; break;
        case kStereoView: out = m_View[e]; break;
        case kStereoViewProjection: out = m_ViewProjection[e]; break;
        case kStereoWorldToCamera: out = m_WorldToCamera[e]; break;
        case kStereoCameraToWorld: out = m_CameraToWorld[e]; break;
        case kStereoCameraProjection: out = m_CameraProjection[e]; break;
        case kStereoCameraInvProjection: out = m_CameraInvProjection[e]; break;
        default: ReportError("Trying to get an unsupported stereo matrix."); break;
    }
}

void GfxStereoState::SetStereoViewport(int32_t eye, const RectInt& rect, bool deferApply)
{
    if (eye != 0 && eye != 1)
        return;
    m_EyeViewports[eye] = rect;
    if (!deferApply && m_Device != nullptr && m_Device->GetSinglePassStereoMode() == 1 && eye == m_ActiveEye)
        m_Sink->ApplyViewport(m_EyeViewports[eye]);
}

void GfxStereoState::SetStereoScissorRects(const RectInt rects[2])
{
    m_Sink->SetScissorRects(rects);
    m_EyeScissorRects[0] = rects[0];
    m_EyeScissorRects[1] = rects[1];
    // The mono eye has no rectangle of its own: it takes eye 0's.
    m_Sink->ApplyScissorRect(m_EyeScissorRects[EyeIndex(m_ActiveEye)]);
}

void GfxStereoState::SaveStereoMatrices()
{
    m_SavedEyeGlobals = m_EyeGlobals;
    m_MatricesSaved = 1;
}

void GfxStereoState::RestoreStereoMatrices()
{
    m_EyeGlobals = m_SavedEyeGlobals;
    m_Sink->RestoreGlobals(1, &m_SavedEyeGlobals);
    m_MatricesSaved = 0;
}
