#include "Runtime/Math/BoundsInt.h"

namespace
{
// Upper corners in 64 bits: position + size must not wrap for huge boxes.
struct UpperCorner
{
    std::int64_t x, y, z;
};

UpperCorner Upper(const BoundsInt& b)
{
    return {static_cast<std::int64_t>(b.m_Position.x) + b.m_Size.x,
            static_cast<std::int64_t>(b.m_Position.y) + b.m_Size.y,
            static_cast<std::int64_t>(b.m_Position.z) + b.m_Size.z};
}

std::int32_t Narrow(std::int64_t v)
{
    // Corners of boxes reaching past the int32 range wrap as 32-bit lanes do.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
} // namespace

void BoundsInt::ComputeCorners(Vector4i outCorners[8]) const
{
    const UpperCorner upper = Upper(*this);
    for (int i = 0; i < 8; ++i)
    {
        outCorners[i].x = (i & 1) ? Narrow(upper.x) : m_Position.x;
        outCorners[i].y = (i & 2) ? Narrow(upper.y) : m_Position.y;
        outCorners[i].z = (i & 4) ? Narrow(upper.z) : m_Position.z;
        outCorners[i].w = 0;
    }
}

bool BoundsInt::Contains(const Vector4i& p) const
{
    const UpperCorner upper = Upper(*this);
    return m_Position.x <= p.x && p.x <= upper.x && m_Position.y <= p.y && p.y <= upper.y && m_Position.z <= p.z &&
           p.z <= upper.z;
}

bool BoundsInt::IsContainedIn(const BoundsInt& outer) const
{
    const UpperCorner inner = Upper(*this);
    const UpperCorner outerUpper = Upper(outer);
    return m_Position.x >= outer.m_Position.x && inner.x <= outerUpper.x && m_Position.y >= outer.m_Position.y &&
           inner.y <= outerUpper.y && m_Position.z >= outer.m_Position.z && inner.z <= outerUpper.z;
}
