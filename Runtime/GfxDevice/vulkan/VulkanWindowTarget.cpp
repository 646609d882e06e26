#include "Runtime/GfxDevice/vulkan/VulkanWindowTarget.h"

namespace
{
// Set on the main thread when the device is made or destroyed.
VulkanWindowTarget* gVulkanWindowTarget = nullptr;
} // namespace

VulkanWindowTarget* GetVulkanWindowTarget()
{
    return gVulkanWindowTarget;
}

void SetVulkanWindowTarget(VulkanWindowTarget* target)
{
    gVulkanWindowTarget = target;
}
