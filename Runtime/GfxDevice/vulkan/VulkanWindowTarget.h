#pragma once
// What the window layer asks of the Vulkan device for the main window: the
// swap-chain rebuild after a resolution change and the window target made
// once the window exists. The Vulkan device installs its implementation
// when it is made; null before, and then nothing is rebuilt.
#include <cstdint>

struct SDL_Window;

struct VulkanSwapChainRequest
{
    SDL_Window* window = nullptr;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t refreshRate = 0;
    bool fullscreen = false;
    int32_t reserved = 0;
    int32_t vSyncCount = 0;
};

struct VulkanSwapChainResult
{
    int32_t values[3] = {};
};

class VulkanWindowTarget
{
public:
    virtual ~VulkanWindowTarget() = default;
    virtual bool RebuildSwapChain(const VulkanSwapChainRequest& request, VulkanSwapChainResult& result) = 0;
    virtual bool CreateMainWindowTarget(SDL_Window* window, int32_t width, int32_t height) = 0;
};

VulkanWindowTarget* GetVulkanWindowTarget();
void SetVulkanWindowTarget(VulkanWindowTarget* target);
