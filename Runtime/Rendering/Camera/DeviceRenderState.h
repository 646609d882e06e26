#pragma once
// What code that renders off-screen in the middle of a frame puts back
// afterwards: the device's viewport and scissor, the active render target,
// the current camera and the view and projection matrices.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rect.h"

class Camera;
class RenderTexture;

struct DeviceRenderState
{
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    RenderTexture* activeTarget = nullptr;
    int32_t activeMipLevel = 0;
    int32_t activeCubeFace = -1;
    int32_t activeDepthSlice = 0;
    Camera* currentCamera = nullptr;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// The calling thread's device; nothing happens without one.
void SaveDeviceRenderState(DeviceRenderState& state);
void RestoreDeviceRenderState(const DeviceRenderState& state);

// The camera being rendered; null between cameras. Main thread.
Camera* GetCurrentCamera();
void SetCurrentCamera(Camera* camera);
