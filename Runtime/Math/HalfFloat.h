#pragma once
// IEEE half-precision conversions. Float to half rounds to nearest with ties
// away from zero; large finite values become infinity; NaNs stay NaNs.
#include <cstdint>

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);
