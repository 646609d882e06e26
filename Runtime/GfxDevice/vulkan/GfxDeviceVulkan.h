#pragma once
// Creation of the Vulkan device and the start-up probe of the loader.

class GfxDevice;
struct EngineVersion;

// Null until this player builds its Vulkan device.
GfxDevice* CreateGfxDeviceVulkan();

// 2 when the loader opens, an instance is made and it reports a physical
// device, else 0. Prints "Vulkan detection: %d\n".
int DetectVulkanSupport();

// The build's own version, parsed once before the program entry.
const EngineVersion& GetVulkanEngineVersion();
