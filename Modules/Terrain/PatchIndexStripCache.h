#pragma once
// The process-wide cache of terrain patch index strips, one entry per edge
// mask. The runtime initialise entry makes the 16 entries empty; its clean-up
// frees them with their indices.
#include <cstdint>

struct PatchIndexStrip
{
    uint32_t indexCount;
    // indexCount 16-bit indices under the VertexData label; null until built.
    uint16_t* indices;
};

inline constexpr int kPatchEdgeMaskCount = 16;

// The entry of the mask's low four bits; null outside the runtime.
PatchIndexStrip* GetPatchIndexStripEntry(uint32_t edgeMask);
void CreatePatchIndexStripCache(void* userData);
void DestroyPatchIndexStripCache(void* userData);
