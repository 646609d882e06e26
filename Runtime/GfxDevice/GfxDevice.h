#pragma once
// The abstract graphics device. Its virtual operations follow the one order of
// GfxDeviceOperations.h; the operations present so far are the ones the
// engine already reaches, each at its place in that order.

#include <cstdint>

#include "Runtime/GfxDevice/GfxStereoState.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threading/CurrentThreadId.h"

class GfxTimerQuery;
struct RectInt;
struct ScaleHistoryEntry;
struct SurfaceRecord;

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Stored in the capabilities record, where the scripting getter reads it.
    virtual void SetActiveTier(int32_t tier);
    virtual void SetInvertProjectionMatrix(bool invert) { m_InvertProjectionMatrix = invert; }

    virtual void UpdateStereoViewProjection(int32_t eye) { m_Stereo.UpdateStereoViewProjection(eye); }
    virtual void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
    {
        m_Stereo.SetStereoMatrix(eye, kind, matrix);
    }
    virtual void GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f& out) const
    {
        m_Stereo.GetStereoMatrix(eye, kind, out);
    }
    virtual void SetStereoViewport(int32_t eye, const RectInt& rect, bool deferApply)
    {
        m_Stereo.SetStereoViewport(eye, rect, deferApply);
    }
    virtual void SetStereoScissorRects(const RectInt rects[2]) { m_Stereo.SetStereoScissorRects(rects); }
    virtual void ReservedStereoOperation() {}
    virtual void SetStereoTargetEyeMask(int32_t mask) { m_StereoTargetEyeMask = mask; }
    virtual void SaveStereoMatrices() { m_Stereo.SaveStereoMatrices(); }
    virtual void RestoreStereoMatrices() { m_Stereo.RestoreStereoMatrices(); }

    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool nativeDepthRange, bool invertY) const;

    virtual void SyncAsyncJobs() {}

    // The dynamic-resolution scale changed; no device of this player acts on it.
    virtual void SetDynamicResolutionScale(const ScaleHistoryEntry*) {}
    virtual void SetSurfaceScale(SurfaceRecord*, float, float) {}

    virtual void AdvanceTransientGeometryFrame(uint32_t) {}

    // A GPU timing sample for the profiler; null here, so no GPU times are recorded.
    virtual GfxTimerQuery* CreateGpuProfilerContext() { return nullptr; }
    virtual void DestroyGpuProfilerContext(GfxTimerQuery*) {}
    virtual void BeginGpuProfilerFrame() {}
    virtual void EndGpuProfilerFrame() {}
    virtual int32_t GetGpuProfilerState() { return 0; }

    // The stereo state does nothing with the mode in this player, so it is not stored.
    virtual void SetSinglePassStereo(int32_t mode)
    {
        if (mode != m_SinglePassStereo)
            m_Stereo.SetSinglePassStereo(mode);
    }

    // True: the per-frame maintenance runs after the frame is rendered.
    virtual bool DoesEndOfFrameUpdate() { return true; }
    virtual void SetRenderThread(ThreadId) {}

    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int32_t GetSinglePassStereoMode() const { return m_SinglePassStereo; }
    int32_t GetStereoTargetEyeMask() const { return m_StereoTargetEyeMask; }
    GfxStereoState& GetStereoState() { return m_Stereo; }
    // The GfxDeviceRenderer the device was made for.
    int32_t GetRenderer() const { return m_Renderer; }

protected:
    GfxStereoState m_Stereo;
    int32_t m_Renderer = 0;
    int32_t m_SinglePassStereo = 0;
    int32_t m_StereoTargetEyeMask = 3;
    bool m_InvertProjectionMatrix = false;
};

// The calling thread's device; a thread that never set one must not call it.
GfxDevice& GetGfxDevice();
// The calling thread's device, else the main device; null when neither exists.
GfxDevice* GetGfxDeviceForThread();
bool IsGfxDeviceCreated();
// The main device, also installed for the calling thread.
void SetGfxDevice(GfxDevice* device);
// The calling thread's slot only (the worker and graphics-job threads).
void SetGfxDeviceForThread(GfxDevice* device);
GfxDevice* GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// Tells the real device, when there is one.
void SetRealGfxDeviceThread(ThreadId thread);
bool IsRealGfxDeviceThread();
int GetGfxThreadingMode();
void SetGfxThreadingMode(int mode);
// Guards the lazy creation of every device's transient geometry buffer.
class Mutex;
Mutex& GetTransientGeometryCreationMutex();

void DestroyRealGfxDevice();
// Shut-down: client devices, the main device, the capabilities and the tables.
void DestroyMainGfxDevice();
void SyncAsyncGfxJobs();
// The per-frame device maintenance of the player loop.
void GfxDeviceUpdate();
