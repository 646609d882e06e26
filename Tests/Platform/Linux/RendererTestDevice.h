#pragma once
// A device that answers OpenGL core (17) or Vulkan (21) until those devices
// exist, installed as the main device for a test's length, and a Vulkan
// window target that records the swap-chain rebuilds it is asked for.
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/vulkan/VulkanWindowTarget.h"

namespace orvix::test
{
class RendererTestDevice : public NullGfxDevice
{
public:
    explicit RendererTestDevice(int32_t renderer) { m_Renderer = renderer; }

    SurfaceRecord* CreateRenderColorSurface(TextureID textureID, int32_t width, int32_t height, int32_t samples,
                                            int32_t depth, TextureDimension dimension, RenderTextureFormat format,
                                            uint32_t flags) override
    {
        colorFormats.push_back(format);
        return NullGfxDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dimension, format,
                                                       flags);
    }
    void DestroyRenderSurface(SurfaceRecord*& surface) override
    {
        ++destroyedSurfaces;
        NullGfxDevice::DestroyRenderSurface(surface);
    }
    void OnContextChanged(GfxContextHandle context) override { adoptedContexts.push_back(context); }
    bool ActivateDisplay(int32_t deviceIndex) override
    {
        activatedDisplays.push_back(deviceIndex);
        return opensDisplayWindows;
    }

    std::vector<RenderTextureFormat> colorFormats;
    int destroyedSurfaces = 0;
    std::vector<GfxContextHandle> adoptedContexts;
    std::vector<int32_t> activatedDisplays;
    bool opensDisplayWindows = true;
};

// Installs the device as the main one; the previous state comes back after.
class InstalledRendererDevice
{
public:
    explicit InstalledRendererDevice(int32_t renderer) : device(renderer)
    {
        SetGfxDevice(&device);
        if (GraphicsCaps* caps = GetGraphicsCaps())
        {
            savedMaximumVSync = caps->maxVSyncCount;
            caps->maxVSyncCount = 4;
        }
    }
    ~InstalledRendererDevice()
    {
        SetGfxDevice(nullptr);
        if (GraphicsCaps* caps = GetGraphicsCaps())
            caps->maxVSyncCount = savedMaximumVSync;
    }
    InstalledRendererDevice(const InstalledRendererDevice&) = delete;
    InstalledRendererDevice& operator=(const InstalledRendererDevice&) = delete;

    RendererTestDevice device;
    int32_t savedMaximumVSync = 0;
};

class RecordingVulkanWindowTarget : public VulkanWindowTarget
{
public:
    RecordingVulkanWindowTarget() { SetVulkanWindowTarget(this); }
    ~RecordingVulkanWindowTarget() override { SetVulkanWindowTarget(nullptr); }

    bool RebuildSwapChain(const VulkanSwapChainRequest& request, VulkanSwapChainResult&) override
    {
        rebuilds.push_back(request);
        return true;
    }
    bool CreateMainWindowTarget(SDL_Window*, int32_t, int32_t) override { return true; }

    std::vector<VulkanSwapChainRequest> rebuilds;
};
} // namespace orvix::test
