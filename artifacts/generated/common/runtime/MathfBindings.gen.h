#pragma once
// Native side of OrvixEngine.Mathf.
#include <cstdint>

#include "artifacts/generated/common/runtime/InternalCallTable.h"

struct ColorRGBA;

namespace MathfBindings
{
int ClosestPowerOfTwo(int value);
bool IsPowerOfTwo(int value);
int NextPowerOfTwo(int value);
float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
void INTERNAL_CALL_CorrelatedColorTemperatureToRGB(float kelvin, ColorRGBA* out);
float PerlinNoise(float x, float y);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace MathfBindings
