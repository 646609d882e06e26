#include "Runtime/GfxDevice/GfxDeviceServices.h"

#include <cstring>

#include "Platform/Linux/SDLWindowCalls.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SavedDeviceMatrices.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Rendering/2D/GPUFencePool.h"
#include "Runtime/Threading/LockFreeQueue.h"

namespace
{
constexpr int32_t kClearPassCount = 8;
constexpr float kClearQuadDepth = -100.0f;

// Installed once by the shaders subsystem; read on the device's thread.
std::atomic<ClearShaderPasses*> gClearShader{nullptr};

// x and y over 0..1, depth over near..far, and an identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(0, 0) = 2.0f;
    projection.Get(0, 3) = -1.0f;
    projection.Get(1, 1) = 2.0f;
    projection.Get(1, 3) = -1.0f;
    projection.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    projection.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void ClearByDrawing(GfxDevice& device, uint32_t clearFlags, const ColorRGBA& color, void* context)
{
    ClearShaderPasses* shader = gClearShader.load(std::memory_order_acquire);
    if (shader == nullptr || shader->GetPassCount() != kClearPassCount)
        return;
    SavedDeviceMatrices saved(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    uint8_t& flag = shader->ContextFlag(context);
    const uint8_t oldFlag = flag;
    flag = 1;
    const int32_t channels = shader->ApplyPass(static_cast<int32_t>(clearFlags & 7), context);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.ImmediateBegin(kPrimitiveQuads, static_cast<uint32_t>(channels));
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, kClearQuadDepth);
    device.ImmediateVertex(0.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 0.0f, kClearQuadDepth);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
    flag = oldFlag;
}
} // namespace

void SetClearShaderPasses(ClearShaderPasses* passes)
{
    gClearShader.store(passes, std::memory_order_release);
}

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil, void* context)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const bool fullViewport = device.IsFullRenderTargetViewport();
    if ((caps.hasClearThroughDevice != 0 || fullViewport) && caps.skipDeviceClear == 0)
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    // The pass decides what it writes: depth and stencil values do not reach it.
    ClearByDrawing(device, clearFlags, color, context);
}

void GfxDeviceUpdateStep()
{
    GfxDeviceUpdate();
}

bool GPUFence_HasFencePassed_Internal(GPUFence* fence)
{
    if (GetGraphicsCaps()->supportsAsyncCompute == 0)
        return true;
    if (fence == nullptr)
        return false;
    return GetGfxDevice().HasGPUFencePassed(fence->deviceFence);
}

int32_t GPUFence_GetVersionNumber(GPUFence* fence)
{
    if (fence == nullptr)
    {
        RaiseNullReferenceError("GPUFence internals are null, fence has not been initialised correctly see "
                                "CommandBuffer.CreateGPUFence() or Graphics.CreateGPUFence()");
        return 0;
    }
    return fence->version;
}

void RegisterGPUFenceBindings()
{
    RegisterInternalCall("OrvixEngine.Rendering.GPUFence::HasFencePassed_Internal",
                         reinterpret_cast<const void*>(&GPUFence_HasFencePassed_Internal));
    RegisterInternalCall("OrvixEngine.Rendering.GPUFence::GetVersionNumber",
                         reinterpret_cast<const void*>(&GPUFence_GetVersionNumber));
}

bool IsUniformArrayName(const char* name, int32_t length, int32_t count, bool* endsWithIndex)
{
    const bool endsWithZero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0 && name[length] == '\0';
    if (endsWithIndex != nullptr)
        *endsWithIndex = endsWithZero;
    return endsWithZero || count > 1;
}

bool SetSystemClipboardText(const EngineString& text)
{
    return SetClipboardText(text);
}

EngineString GetSystemClipboardText()
{
    return GetClipboardText();
}

void CreateWorkerQueue(LockFreeQueue** out)
{
    *out = CreateLockFreeQueue(kMemThread);
}
