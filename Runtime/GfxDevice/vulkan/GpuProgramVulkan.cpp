#include "Runtime/GfxDevice/vulkan/GpuProgramVulkan.h"

GpuProgram* CreateGpuProgramVulkan(const uint8_t*, size_t, GpuProgramCreateParams&)
{
    return nullptr;
}
