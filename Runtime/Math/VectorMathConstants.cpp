#include "Runtime/Math/VectorMathConstants.h"

namespace
{
constexpr FloatLanes Splat(float value)
{
    return {{value, value, value, value}};
}

constexpr IntLanes Splat(uint32_t value)
{
    return {{value, value, value, value}};
}

constexpr Matrix4x4f FromColumns(const float (&columns)[16])
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = columns[i];
    return m;
}

constexpr float kEdge = 0.70710677f;
} // namespace

constinit const FloatLanes kSignVectors[12] = {
    {{1, 1, 1, 1}},  {{-1, 1, -1, 1}}, {{1, 1, 1, 1}},  {{1, 1, -1, -1}}, {{1, -1, 1, 1}}, {{-1, 1, 1, 1}},
    {{1, 1, 1, 1}},  {{-1, 1, 1, -1}}, {{1, -1, 1, 1}}, {{1, 1, -1, 1}},  {{1, -1, 1, 1}}, {{1, 1, 1, -1}},
};

constinit const ColorAndHalfConstants kColorAndHalfConstants = {
    {{0.2126f, 0.7152f, 0.0722f, 0.0f}},
    Splat(255u),
    Splat(255u << 8),
    Splat(255u << 16),
    {{255u << 24, 255u << 24, 255u << 24, 0u}},
    {{~0u, ~0u, ~0u, 0u}},
    {{~0u, 0u, 0u, 0u}},
    {{0u, ~0u, 0u, 0u}},
    {{1u, 2u, 4u, 8u}},
    Splat(0x7c00u),
    Splat(0x400u),
    Splat(0x7fffu),
    Splat(0x8000u),
    Splat(0x1000u),
    Splat(0x7c00u << 16),
    Splat(31u << 23),
    Splat(1u << 23),
    Splat(1u << 31),
    Splat(1.0f / 32768.0f),
    Splat(1.0f / 16384.0f),
    Splat(1099511627776.0f),
    Splat(16.0f),
    Splat(15.0f / 14.0f),
    Splat(1.0f / 14.0f),
    Splat(32.0f),
    Splat(1.0f / 31.0f),
    {{1.0f, 1.0f, 1.0f, 0.0f}},
    {{-1.0f / 127.0f, -1.0f / 127.0f, -1.0f / 127.0f, 0.0f}},
    Splat(0.001f),
    Splat(1e-35f),
    Splat(0.0f),
    FromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1}),
    FromColumns({0, 1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 1}),
    HasVectorUnit(),
};

constinit const Vector3f kCubeEdgeDirections[12] = {
    {kEdge, kEdge, 0},   {kEdge, -kEdge, 0},   {kEdge, 0, kEdge},   {kEdge, 0, -kEdge},
    {-kEdge, kEdge, 0},  {-kEdge, -kEdge, 0},  {-kEdge, 0, kEdge},  {-kEdge, 0, -kEdge},
    {0, kEdge, kEdge},   {0, kEdge, -kEdge},   {0, -kEdge, kEdge},  {0, -kEdge, -kEdge},
};
