#pragma once
// The description of each graphics format. Only the fallback format is kept
// so far: the capability queries follow it when a format is unsupported.

#include <cstdint>

inline constexpr int kGraphicsFormatCount = 146;

struct GraphicsFormatDesc
{
    // The format to try instead; 0 ends the chain.
    int32_t fallbackFormat = 0;
};

// A format outside the table gets a description without fallback.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int format);
