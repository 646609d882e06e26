#pragma once
// The constant sets of the vector-math layer: lanes of four 32-bit values,
// filled before any code runs and only read afterwards.
#include <cstdint>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

struct alignas(16) FloatLanes
{
    float v[4];
};

struct alignas(16) IntLanes
{
    uint32_t v[4];
};

// Sign patterns for lane-wise negation; transform and skeleton code read the
// first two.
extern const FloatLanes kSignVectors[12];

struct ColorAndHalfConstants
{
    FloatLanes luminanceWeights;
    IntLanes byteMask0;
    IntLanes byteMask8;
    IntLanes byteMask16;
    IntLanes byteMask24xyz;
    IntLanes componentMaskXYZ;
    IntLanes componentMaskX;
    IntLanes componentMaskY;
    IntLanes laneBits;
    IntLanes halfExponentMask;
    IntLanes half0x400;
    IntLanes half0x7fff;
    IntLanes halfSignBit;
    IntLanes half0x1000;
    IntLanes halfExponentMaskHigh;
    IntLanes floatExponent31;
    IntLanes floatExponentOne;
    IntLanes floatSignMask;
    FloatLanes twoToMinus15;
    FloatLanes twoToMinus14;
    FloatLanes twoTo40;
    FloatLanes sixteen;
    FloatLanes fifteenOverFourteen;
    FloatLanes oneOverFourteen;
    FloatLanes thirtyTwo;
    FloatLanes oneOverThirtyOne;
    FloatLanes oneOneOneZero;
    FloatLanes minusOneOver127xyz;
    FloatLanes epsilon;
    FloatLanes tinyEpsilon;
    FloatLanes zero;
    // Maps a depth of 0 to 1 onto -1 to 1.
    Matrix4x4f depthZeroOneToMinusOneOne;
    // (x, y, z, w) to (z, x, -y, w).
    Matrix4x4f axisSwizzle;
    bool hasVectorUnit;
};

extern const ColorAndHalfConstants kColorAndHalfConstants;

// The vector unit of x86-64 is always there.
constexpr bool HasVectorUnit()
{
    return true;
}

// Unit vectors to the middles of a cube's twelve edges.
extern const Vector3f kCubeEdgeDirections[12];
