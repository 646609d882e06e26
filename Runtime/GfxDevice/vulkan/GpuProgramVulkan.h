#pragma once
// Creation of a Vulkan program from a SPIR-V container.

#include <cstddef>
#include <cstdint>

class GpuProgram;
struct GpuProgramCreateParams;

// Null until this player builds its Vulkan device.
GpuProgram* CreateGpuProgramVulkan(const uint8_t* code, size_t codeSize, GpuProgramCreateParams& params);
