#pragma once
// Exact IEEE half to float conversion. The other direction, FloatToHalf, is the
// core library's (Runtime/Core/HalfFloat.h).
#include <cstdint>

float HalfToFloat(uint16_t half);
