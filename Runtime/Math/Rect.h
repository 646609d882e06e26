#pragma once

#include <cstdint>

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    static const char* GetTypeString() { return "Rectf"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Only the type-tree builder and the safe reader know versions.
        if constexpr (requires { transfer.SetVersion(2); })
            transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

struct RectInt
{
    std::int32_t x, y, width, height;

    RectInt() = default;
    constexpr RectInt(std::int32_t inX, std::int32_t inY, std::int32_t inWidth, std::int32_t inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    static const char* GetTypeString() { return "RectInt"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

constexpr bool operator==(const RectInt& a, const RectInt& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Snaps a float rectangle to whole pixels: the origin is rounded, the right and
// top edges are truncated, so neighbouring rectangles keep sharing an edge.
RectInt RoundRectfToRectInt(const Rectf& r);
