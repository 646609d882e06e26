#pragma once
// The engine's two colour value types. A colour carries no colour-space flag:
// its owner knows whether it holds gamma or linear values.
#include <cstdint>

struct ColorRGBA
{
    float r, g, b, a;

    constexpr ColorRGBA() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBA(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}

    static const char* GetTypeString() { return "ColorRGBA"; }
    // Compound value types are marked in the type tree (flow-style node).
    static constexpr std::uint32_t kTransferMetaFlags = 0x200000;

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    constexpr ColorRGBA operator+(const ColorRGBA& o) const { return ColorRGBA(r + o.r, g + o.g, b + o.b, a + o.a); }
    constexpr ColorRGBA operator-(const ColorRGBA& o) const { return ColorRGBA(r - o.r, g - o.g, b - o.b, a - o.a); }
    constexpr ColorRGBA operator*(float s) const { return ColorRGBA(r * s, g * s, b * s, a * s); }
    constexpr bool operator==(const ColorRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct ColorRGBA8
{
    // Memory order r, g, b, a: read as a little-endian word, r is bits 0-7.
    uint8_t r, g, b, a;

    constexpr ColorRGBA8() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA8(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha)
    {
    }

    constexpr uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    constexpr void SetUInt32(uint32_t word)
    {
        r = uint8_t(word);
        g = uint8_t(word >> 8);
        b = uint8_t(word >> 16);
        a = uint8_t(word >> 24);
    }

    static const char* GetTypeString() { return "ColorRGBA"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // One 32-bit word, so a byte-swapping stream swaps it as a whole.
        uint32_t word = GetUInt32();
        transfer.Transfer(word, "rgba");
        SetUInt32(word);
    }

    constexpr bool operator==(const ColorRGBA8& o) const { return GetUInt32() == o.GetUInt32(); }
};

inline constexpr float ByteToFloatColorChannel(uint8_t c)
{
    return float(c) / 255.0f;
}

inline constexpr uint8_t FloatToByteColorChannel(float c)
{
    // NaN fails both comparisons and so lands on 0.
    float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}

inline constexpr ColorRGBA ToColorRGBA(const ColorRGBA8& c)
{
    return ColorRGBA(ByteToFloatColorChannel(c.r), ByteToFloatColorChannel(c.g), ByteToFloatColorChannel(c.b),
                     ByteToFloatColorChannel(c.a));
}

inline constexpr ColorRGBA8 ToColorRGBA8(const ColorRGBA& c)
{
    return ColorRGBA8(FloatToByteColorChannel(c.r), FloatToByteColorChannel(c.g), FloatToByteColorChannel(c.b),
                      FloatToByteColorChannel(c.a));
}
