#pragma once

#include <cstdint>

// Three int32 as the serialized form stores them.
struct int3_storage
{
    std::int32_t x, y, z;

    static const char* GetTypeString() { return "int3_storage"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Points and corners handed to BoundsInt: four int32 lanes, w ignored on input
// and written as 0.
struct alignas(16) Vector4i
{
    std::int32_t x, y, z, w;
};

constexpr bool operator==(const Vector4i& a, const Vector4i& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Integer box of lower corner and size; the upper face counts as inside.
struct BoundsInt
{
    int3_storage m_Position;
    int3_storage m_Size;

    static const char* GetTypeString() { return "BoundsInt"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Size, "m_Size");
    }

    void ComputeCorners(Vector4i outCorners[8]) const;
    bool Contains(const Vector4i& p) const;
    bool IsContainedIn(const BoundsInt& outer) const;
};
