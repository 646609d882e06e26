#include "Runtime/Math/Rect.h"

#include <cmath>
#include <limits>

namespace
{
// Float to int conversions saturate (NaN gives 0): out-of-range values would
// otherwise be undefined behaviour.
std::int64_t TruncSaturated(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The offset is subtracted in double precision: in single precision
// -1 - 0.99999994 rounds to -2, and whole negative values would floor one too low.
std::int64_t FloorSaturated(float v)
{
    if (!(v < 0.0f))
        return TruncSaturated(v);
    const double shifted = static_cast<double>(v) - static_cast<double>(0.99999994f);
    if (shifted <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(shifted);
}

std::int32_t ClampToInt32(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
} // namespace

RectInt RoundRectfToRectInt(const Rectf& r)
{
    const std::int64_t x = FloorSaturated(r.x + 0.5f);
    const std::int64_t y = FloorSaturated(r.y + 0.5f);
    const std::int64_t right = TruncSaturated(r.x + r.width + 0.5f);
    const std::int64_t top = TruncSaturated(r.y + r.height + 0.5f);
    return RectInt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), ClampToInt32(right - x),
                   ClampToInt32(top - y));
}
