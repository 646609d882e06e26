#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GpuProgramGLES.h"
#include "Runtime/GfxDevice/vulkan/GpuProgramVulkan.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// SPIR-V code of this size or less holds no module.
constexpr size_t kLargestEmptySpirv = 43;

bool IsOpenGLRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool IsGLType(ShaderGpuProgramType type)
{
    return type >= kShaderGpuProgramGLFirst && type <= kShaderGpuProgramGLLast;
}

// Retired and other platforms' types: known, and refused without a word.
bool IsForeignType(ShaderGpuProgramType type)
{
    return type == kShaderGpuProgramRetired || (type >= 9 && type <= 24);
}

bool IsInProgramTypeList(ShaderGpuProgramType type)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t count = caps->glProgramTypeCount < kMaxGLProgramTypes ? caps->glProgramTypeCount : kMaxGLProgramTypes;
    for (int32_t i = 0; i < count; ++i)
    {
        if (caps->glProgramTypes[i] == type)
            return true;
    }
    return false;
}
} // namespace

GpuProgram::GpuProgram()
{
    for (int32_t& binding : m_InputBindings)
        binding = -1;
}

void InitGpuProgramCreateParams(GpuProgramCreateParams& params)
{
    params.reflection = nullptr;
    params.deviceResult = -1;
    params.nameSet = nullptr;
    params.shaderName = nullptr;
    for (int32_t& binding : params.inputBindings)
        binding = 0;
    params.presetReflection.Clear();
    for (uint8_t& byte : params.programKey)
        byte = 0;
    params.typeInfo = 0;
}

void DestroyGpuProgramCreateParams(GpuProgramCreateParams& params)
{
    DestroyGpuProgramReflection(params.reflection);
    params.reflection = nullptr;
    params.presetReflection.Clear();
}

GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, ShaderGpuProgramType type, const uint8_t* code,
                                        size_t codeSize, GpuProgramCreateParams& params)
{
    if (IsGLType(type))
    {
        if (!IsOpenGLRenderer(renderer) || !IsInProgramTypeList(type))
            return nullptr;
        return CreateGpuProgramGLES(code, codeSize, params);
    }
    if (type == kShaderGpuProgramSPIRV)
    {
        if (renderer != kGfxRendererVulkan)
            return nullptr;
        if (codeSize > kLargestEmptySpirv)
            return CreateGpuProgramVulkan(code, codeSize, params);
        return new (kMemGfxDevice, 16, __FILE__, __LINE__) EmptyGpuProgram();
    }
    if (IsForeignType(type))
        return nullptr;
    LogMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
               "asset from an old Orvix version.",
               0, "", 0, kLogModeScriptWarning, 0, 0, 0);
    return nullptr;
}

int32_t IsGpuProgramTypeUsableForRenderer(int32_t renderer, ShaderGpuProgramType type)
{
    if (renderer == kGfxRendererNull)
        return kGpuProgramTypeUsable;
    if (IsGLType(type))
        return IsOpenGLRenderer(renderer) && IsInProgramTypeList(type) ? kGpuProgramTypeUsable : kGpuProgramTypeSkip;
    if (type == kShaderGpuProgramSPIRV)
        return renderer == kGfxRendererVulkan ? kGpuProgramTypeUsable : kGpuProgramTypeSkip;
    if (IsForeignType(type))
        return kGpuProgramTypeSkip;
    return kGpuProgramTypeUsable;
}

int32_t IsGpuProgramTypeUsable(ShaderGpuProgramType type)
{
    const GfxDevice* device = GetGfxDeviceForThread();
    return IsGpuProgramTypeUsableForRenderer(device != nullptr ? device->GetRenderer() : kGfxRendererNone, type);
}
