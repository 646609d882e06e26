#include "Runtime/GfxDevice/vulkan/GfxDeviceVulkan.h"

#include <dlfcn.h>

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include "Runtime/Files/EngineVersion.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
constexpr int kVulkanUsable = 2;

EngineVersion ParseBuildVersion()
{
    EngineVersion version;
    version.Parse(kPlayerEngineVersion);
    return version;
}
const EngineVersion g_EngineVersion = ParseBuildVersion();

// The loader stays open: the device made after the probe uses it again.
void* OpenLoader()
{
    static void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    return loader;
}

int ProbeLoader()
{
    void* loader = OpenLoader();
    if (loader == nullptr)
        return 0;
    auto getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(loader, "vkGetInstanceProcAddr"));
    if (getInstanceProcAddr == nullptr)
        return 0;
    auto createInstance =
        reinterpret_cast<PFN_vkCreateInstance>(getInstanceProcAddr(VK_NULL_HANDLE, "vkCreateInstance"));
    if (createInstance == nullptr)
        return 0;

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (createInstance(&info, nullptr, &instance) != VK_SUCCESS || instance == VK_NULL_HANDLE)
        return 0;

    auto enumerateDevices =
        reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(getInstanceProcAddr(instance, "vkEnumeratePhysicalDevices"));
    auto destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(getInstanceProcAddr(instance, "vkDestroyInstance"));
    uint32_t deviceCount = 0;
    const bool found = enumerateDevices != nullptr && enumerateDevices(instance, &deviceCount, nullptr) == VK_SUCCESS &&
                       deviceCount > 0;
    if (destroyInstance != nullptr)
        destroyInstance(instance, nullptr);
    return found ? kVulkanUsable : 0;
}
} // namespace

GfxDevice* CreateGfxDeviceVulkan()
{
    return nullptr;
}

int DetectVulkanSupport()
{
    const int result = ProbeLoader();
    LogPrintf("Vulkan detection: %d\n", result);
    return result;
}

const EngineVersion& GetVulkanEngineVersion()
{
    return g_EngineVersion;
}
