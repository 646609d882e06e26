#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Rendering/GraphicsFormatDesc.h"

GraphicsCapsFields::GraphicsCapsFields()
{
    supportsRenderTextureFormat[7] = 1;
    supportsRenderTextureFormat[9] = 1;
    for (int i = 0; i < kCapsRenderTextureFormatCount; ++i)
    {
        supportsBlendingOnRenderTextureFormat[i] = 1;
        supportsRandomWriteOnRenderTextureFormat[i] = 1;
        msaaSampleMasks[i] = ~uint64_t(0);
        msaaSampleMasksSRGB[i] = ~uint64_t(0);
    }
    for (uint64_t& mask : msaaDepthSampleMasks)
        mask = ~uint64_t(0);
}

namespace
{
GraphicsCaps gGraphicsCaps;

// Pre-pass lighting needs this much system memory.
constexpr int kPrePassMinimumMemoryMB = 449;
constexpr int kDepthRenderTextureFormat = 1;

bool HasAllBits(int caps, uint32_t bits)
{
    return (static_cast<uint32_t>(caps) & bits) == bits;
}

constexpr uint32_t Bits(int first, int last)
{
    uint32_t bits = 0;
    for (int bit = first; bit <= last; ++bit)
        bits |= 1u << bit;
    return bits;
}

int GraphicsFormatFallback(int format)
{
    return GetGraphicsFormatDesc(format).fallbackFormat;
}

uint32_t UsageBit(int usage)
{
    return usage >= 0 && usage <= 3 ? 1u << (4 + usage) : 0u;
}

bool FormatHasBits(int format, uint32_t mask)
{
    return format >= 0 && format < kGraphicsFormatCapsCount && (gGraphicsCaps.formatCaps[format] & mask) != 0;
}

bool IsFormatCapable(int format, uint32_t mask, int mode)
{
    if (format < 0 || format >= kGraphicsFormatCapsCount || mask == 0)
        return false;
    if (mode != 1)
        return FormatHasBits(format, mask);
    return FormatHasBits(format, mask) ||
           FindFormatAlongFallbacks(gGraphicsCaps, format, mask, GraphicsFormatFallback) != 0;
}
} // namespace

GraphicsCaps* GetGraphicsCaps()
{
    return &gGraphicsCaps;
}

void ResetGraphicsCaps()
{
    GraphicsCapsStrings& strings = gGraphicsCaps;
    strings.rendererString.clear();
    strings.vendorString.clear();
    strings.driverVersionString.clear();
    strings.fixedVersionString.clear();
    strings.driverInfoString.clear();
    static_cast<GraphicsCapsFields&>(gGraphicsCaps) = GraphicsCapsFields();
}

void ApplyRenderingPathCaps(GraphicsCaps& caps, int memoryMB)
{
    if ((caps.shaderCaps & (1 << 7)) != 0 && caps.supportsRenderTextureFormat[kDepthRenderTextureFormat] != 0 &&
        memoryMB > kPrePassMinimumMemoryMB)
    {
        caps.hasPrePassLighting = 1;
        caps.hasDeferredShading = caps.maxMRTs > 3 ? 1 : 0;
    }
    else
    {
        caps.hasPrePassLighting = 0;
        caps.hasDeferredShading = 0;
    }
}

void FinishGraphicsCaps(GraphicsCaps& caps)
{
    ApplyRenderingPathCaps(caps, GetSystemMemoryMB());
    GetEngineCallbacks().graphicsCapsInitialized.Invoke();
}

int ShaderLevelFromCaps(int shaderCaps)
{
    static constexpr int kLevels[] = {20, 25, 30, 35, 40, 45, 46, 50};
    const auto has = [shaderCaps](int bit) { return (shaderCaps & (1 << bit)) != 0; };
    constexpr uint32_t kES2 = Bits(0, 1) | Bits(5, 7);
    constexpr uint32_t kES3 = Bits(0, 2) | Bits(4, 11);
    constexpr uint32_t kGL32 = Bits(0, 2) | Bits(4, 12);
    constexpr uint32_t kES31 = kES3 | Bits(14, 15);
    constexpr uint32_t kGL41 = kGL32 | Bits(16, 17);

    int index = has(0) ? (has(5) ? 1 : 0) : -1;
    if (HasAllBits(shaderCaps, kES2))
        index = 2;
    if (HasAllBits(shaderCaps, kES3))
        index = 3;
    if (HasAllBits(shaderCaps, kGL32))
    {
        if (HasAllBits(shaderCaps, Bits(14, 17)))
            return 50;
        index = 4;
    }
    else if (HasAllBits(shaderCaps, kES31))
    {
        index = 5;
    }
    bool upgrade = true;
    if (HasAllBits(shaderCaps, kGL41))
    {
        if (has(14) && has(17))
            return 50;
        index = 6;
        upgrade = false;
    }
    if (upgrade)
    {
        if (has(14) && has(17))
            return 50;
        if (index <= 1 && has(4))
            index = 2;
        if (index <= 2 && (has(10) || has(11)))
            index = 3;
        if (index <= 3 && has(12))
            index = 4;
        if (index <= 4 && has(14))
            index = 5;
        if (has(17))
            return has(18) ? 50 : 46;
    }
    if (has(18))
        return 50;
    if (index == -1)
        index = 2;
    return kLevels[index];
}

EngineString GetGpuRequirementMessage(const GraphicsCaps& caps)
{
    const GfxDevice* device = GetGfxDeviceForThread();
    // Without a device nothing renders: judged as the null device.
    const int renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    const int version = 10 * caps.glMajorVersion + caps.glMinorVersion;
    const char* name = caps.rendererString.c_str();
    const int major = caps.glMajorVersion;
    const int minor = caps.glMinorVersion;

    if (caps.hasSRGBReadWrite == 0 && GetActiveColorSpace() == 1 && renderer != kGfxRendererNull)
        return PrintfToString("Your GPU (%s) or driver doesn't support linear rendering", name);
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
    {
        switch (caps.glContextLevel)
        {
            case 1:
                if (version < 20)
                    return PrintfToString(
                        "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                        name, major, minor);
                break;
            case 2:
                if (version == 0)
                    return PrintfToString("Your GPU (%s) or driver doesn't support OpenGL ES 3", name);
                if (version < 30)
                    return PrintfToString(
                        "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                        name, major, minor);
                break;
            case 3:
            case 4:
                if (version < 31)
                    return PrintfToString(
                        "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                        name, major, minor);
                break;
            default: break;
        }
    }
    if (renderer == kGfxRendererOpenGLCore && version < 32)
        return PrintfToString("OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i",
                              name, major, minor);
    return EngineString();
}

int FindFormatAlongFallbacks(const GraphicsCaps& caps, int format, uint32_t mask,
                             GraphicsFormatFallbackFunction fallback)
{
    // Bounded by the table size, so a chain that loops back ends too.
    for (int step = 0; step <= kGraphicsFormatCapsCount; ++step)
    {
        if (format < 0 || format >= kGraphicsFormatCapsCount)
            return 0;
        if ((caps.formatCaps[format] & mask) != 0)
            return format;
        if (format == 0)
            return 0;
        format = fallback(format);
    }
    return 0;
}

int FindSampleableFormat(int format)
{
    return FindFormatAlongFallbacks(gGraphicsCaps, format, kFormatCapsSample, GraphicsFormatFallback);
}

int FindRenderableFormat(int format)
{
    return FindFormatAlongFallbacks(gGraphicsCaps, format, kFormatCapsRender, GraphicsFormatFallback);
}

int FindFormatForUsage(int format, int usage)
{
    const uint32_t bit = UsageBit(usage);
    return bit != 0 ? FindFormatAlongFallbacks(gGraphicsCaps, format, bit, GraphicsFormatFallback) : 0;
}

bool IsFormatSampleable(int format, int mode)
{
    return IsFormatCapable(format, kFormatCapsSample, mode);
}

bool IsFormatRenderable(int format, int mode)
{
    return IsFormatCapable(format, kFormatCapsRender, mode);
}

bool IsFormatBlendable(int format, int mode)
{
    return IsFormatCapable(format, kFormatCapsBlend, mode);
}

bool IsFormatSupportedForUsage(int format, int usage, int mode)
{
    return IsFormatCapable(format, UsageBit(usage), mode);
}

bool SupportsTextureFormat(int format)
{
    if (format <= 0 || format >= kCapsTextureFormatCount)
    {
        LogMessage("Failed SupportsTextureFormat; format is not a valid TextureFormat", 0, "", 0, kLogModeError, 0, 0,
                   0);
        return false;
    }
    return gGraphicsCaps.supportsTextureFormat[format] != 0;
}

bool SupportsRenderTextureFormat(int format)
{
    if (format < 0 || format >= kCapsRenderTextureFormatCount)
    {
        LogMessage("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat", 0, "", 0,
                   kLogModeError, 0, 0, 0);
        return false;
    }
    return gGraphicsCaps.supportsRenderTextureFormat[format] != 0;
}

bool SupportsBlendingOnRenderTextureFormat(int format)
{
    if (format < 0 || format >= kCapsRenderTextureFormatCount)
    {
        LogMessage("Failed SupportsBlendingOnRenderTextureFormat; format is not a valid RenderTextureFormat", 0, "",
                   0, kLogModeError, 0, 0, 0);
        return false;
    }
    return gGraphicsCaps.supportsRenderTextureFormat[format] != 0 &&
           gGraphicsCaps.supportsBlendingOnRenderTextureFormat[format] != 0;
}
