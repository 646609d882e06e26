#pragma once
// The 6-bit compression kind of archive blocks and of the block-info section.
#include <cstdint>

enum CompressionKind : uint32_t
{
    kCompressionNone = 0,
    kCompressionLZMA = 1,
    kCompressionLZ4 = 2,
    // Stored like kCompressionLZ4 and decoded the same way.
    kCompressionLZ4Alternate = 3,
    // Kinds from here on have no codec in this player.
    kCompressionKindCount = 5,
};

inline constexpr uint32_t kCompressionKindMask = 0x3F;
