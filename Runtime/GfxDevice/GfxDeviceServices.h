#pragma once
// Small services around the device: the clear that engine code uses, the
// per-frame step, the GPU fence bindings, uniform array names, the clipboard
// and the worker's request queue.

#include <cstdint>

class EngineString;
class LockFreeQueue;
struct ColorRGBA;
struct GPUFence;

// The drawing side of a clear: the shader that clears by drawing. Installed
// by the shaders subsystem, which owns "Internal-Clear.shader"; without it
// a clear that needs drawing does nothing.
class ClearShaderPasses
{
public:
    virtual ~ClearShaderPasses() = default;
    // The active sub-shader's pass count; the clear draws only with 8.
    virtual int32_t GetPassCount() const = 0;
    // Applies the pass on the calling thread's device; the vertex channels
    // its programs read, or -1.
    virtual int32_t ApplyPass(int32_t pass, void* context) = 0;
    // The context's flag byte that marks the clear's draw.
    virtual uint8_t& ContextFlag(void* context) = 0;
};
void SetClearShaderPasses(ClearShaderPasses* passes);

namespace GraphicsHelper
{
// clearFlags: 1 colour, 2 depth, 4 stencil. The device clears when the
// viewport covers the target (or the device clears any viewport); else the
// clear shader draws a quad with the pass clearFlags & 7.
void Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil, void* context);
} // namespace GraphicsHelper

// The player-loop step of the device's per-frame work.
void GfxDeviceUpdateStep();

// The GPU fence calls of the scripting API.
bool GPUFence_HasFencePassed_Internal(GPUFence* fence);
int32_t GPUFence_GetVersionNumber(GPUFence* fence);
void RegisterGPUFenceBindings();

// A uniform is an array when its name ends with "[0]" or count is above 1.
bool IsUniformArrayName(const char* name, int32_t length, int32_t count, bool* endsWithIndex);

// False when the window library refuses (no video subsystem or display).
bool SetSystemClipboardText(const EngineString& text);
EngineString GetSystemClipboardText();

// A queue under the "Thread" label; null in *out when memory is exhausted.
void CreateWorkerQueue(LockFreeQueue** out);
