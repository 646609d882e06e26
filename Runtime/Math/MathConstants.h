#pragma once

#include <limits>

namespace math
{
// The length below which a vector counts as zero: look rotations, from-to
// rotations, direction operations and scale classification share it.
inline constexpr float kEpsilon = 1e-5f;

inline constexpr float kPI = 3.1415927f;
inline constexpr float kDegToRad = 0.017453294f;
inline constexpr float kRadToDeg = 57.295776f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kFloatMax = std::numeric_limits<float>::max();
inline constexpr float kOneOverSqrt2 = 0.70710677f;
} // namespace math
