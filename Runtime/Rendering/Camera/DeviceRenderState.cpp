#include "Runtime/Rendering/Camera/DeviceRenderState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"

namespace
{
// Written and read by the rendering code on the main thread only.
Camera* g_CurrentCamera = nullptr;
} // namespace

void SaveDeviceRenderState(DeviceRenderState& state)
{
    state.currentCamera = g_CurrentCamera;
    state.activeTarget = RenderTexture::GetActive();
    GfxDevice* device = GetGfxDeviceForThread();
    if (device == nullptr)
        return;
    state.viewport = device->GetViewport();
    state.scissorEnabled = device->IsScissorEnabled();
    state.scissor = device->GetScissorRect();
    state.activeMipLevel = device->GetActiveMipLevel();
    state.activeCubeFace = device->GetActiveCubeFace();
    state.activeDepthSlice = device->GetActiveDepthSlice();
    state.view = device->GetViewMatrix();
    state.projection = device->GetProjectionMatrix();
}

void RestoreDeviceRenderState(const DeviceRenderState& state)
{
    g_CurrentCamera = state.currentCamera;
    GfxDevice* device = GetGfxDeviceForThread();
    if (device == nullptr)
        return;
    RenderTexture::SetActive(state.activeTarget, state.activeMipLevel, state.activeCubeFace, state.activeDepthSlice, 0);
    device->SetViewport(state.viewport);
    if (state.scissorEnabled)
        device->SetScissorRect(state.scissor);
    else
        device->DisableScissor();
    device->SetViewMatrix(state.view);
    device->SetProjectionMatrix(state.projection);
}

Camera* GetCurrentCamera()
{
    return g_CurrentCamera;
}

void SetCurrentCamera(Camera* camera)
{
    g_CurrentCamera = camera;
}
