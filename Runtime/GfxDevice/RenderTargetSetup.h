#pragma once
// The render targets to bind at once (up to eight colour surfaces and a
// depth surface, with the mip level, cube face and depth slice to render to)
// and the render pass: attachments and the sub-passes that write and read them.
//
// Load actions: 0 keep the contents, 1 clear, 2 contents not needed.
// Store actions: 0 store, 1 resolve, 3 contents not needed.

#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct SurfaceRecord;

enum RenderTargetLoadAction : int32_t
{
    kLoadActionKeep = 0,
    kLoadActionClear = 1,
    kLoadActionDontCare = 2,
};

enum RenderTargetStoreAction : int32_t
{
    kStoreActionStore = 0,
    kStoreActionResolve = 1,
    kStoreActionDontCare = 3,
};

// Bit 6 of a setup's flags, carried from a sub-pass's flag byte.
inline constexpr uint32_t kRenderTargetSubPassFlag = 64;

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
    uint8_t colorLoadAction[kMaxColorTargets] = {};
    uint8_t colorStoreAction[kMaxColorTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

struct RenderPassAttachment
{
    SurfaceRecord* surface = nullptr;
    int32_t loadAction = kLoadActionKeep;
    int32_t storeAction = kStoreActionStore;
    // Colour: red, green, blue, alpha. Depth: the depth, then the stencil's bits.
    float clearValue[4] = {};
    // Bits 0-19 depth slice, 20-27 mip level, 28-31 cube face, each signed.
    uint32_t target = 0;
};

struct RenderSubPass
{
    RenderSubPass() : RenderSubPass(kMemDynamicArray) {}
    explicit RenderSubPass(MemoryLabel label) : inputs(label), colors(label) {}

    dynamic_array<int32_t> inputs;
    dynamic_array<int32_t> colors;
    // Non-zero: with a depth attachment, the sub-pass's setup gets flag 64.
    uint8_t flags = 0;
};

struct RenderPassSetup
{
    RenderPassSetup() : RenderPassSetup(kMemDynamicArray) {}
    explicit RenderPassSetup(MemoryLabel label) : subPasses(label), attachments(label) {}

    dynamic_array<RenderSubPass> subPasses;
    dynamic_array<RenderPassAttachment> attachments;
    int32_t depthAttachment = -1;
};

// The actions the emulation computed for one sub-pass.
struct SubPassActions
{
    SubPassActions() : SubPassActions(kMemDynamicArray) {}
    explicit SubPassActions(MemoryLabel label) : colorLoad(label), colorStore(label) {}

    dynamic_array<int32_t> colorLoad;
    dynamic_array<int32_t> colorStore;
    int32_t depthLoad = kLoadActionKeep;
    int32_t depthStore = kStoreActionStore;
};

// Replaces destination's contents with a copy of source; false, with
// destination emptied, when memory ran out.
bool CopyRenderPassSetup(RenderPassSetup& destination, const RenderPassSetup& source);

inline uint32_t PackRenderTargetWord(int32_t mipLevel, int32_t cubeFace, int32_t depthSlice)
{
    return (static_cast<uint32_t>(depthSlice) & 0xFFFFF) | ((static_cast<uint32_t>(mipLevel) & 0xFF) << 20) |
           ((static_cast<uint32_t>(cubeFace) & 0xF) << 28);
}
inline int32_t TargetDepthSlice(uint32_t word)
{
    return static_cast<int32_t>(word << 12) >> 12;
}
inline int32_t TargetMipLevel(uint32_t word)
{
    return static_cast<int32_t>(word << 4) >> 24;
}
inline int32_t TargetCubeFace(uint32_t word)
{
    return static_cast<int32_t>(word) >> 28;
}

// The one-sub-pass render pass that binds the same targets as setup.
void MakeRenderPassFromRenderTargets(RenderPassSetup& out, const RenderTargetSetup& setup);
