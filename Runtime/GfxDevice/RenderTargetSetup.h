#pragma once
// The render targets to bind at once: up to eight colour surfaces and a
// depth surface, with the mip level, cube face and depth slice to render to.

#include <cstdint>

struct SurfaceRecord;

struct RenderTargetSetup
{
    static constexpr int kMaxColorTargets = 8;

    SurfaceRecord* color[kMaxColorTargets] = {};
    SurfaceRecord* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
};
