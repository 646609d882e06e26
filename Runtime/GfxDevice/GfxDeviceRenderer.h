#pragma once
// The 32-bit identifiers of the renderers this player makes.

#include <cstdint>

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 0,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererOpenGLCore = 17,
    kGfxRendererVulkan = 21,
};
