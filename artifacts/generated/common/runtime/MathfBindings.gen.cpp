#include "artifacts/generated/common/runtime/MathfBindings.gen.h"

#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorTemperature.h"
#include "Runtime/Math/HalfToFloat.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/PowerOfTwo.h"

namespace MathfBindings
{
int ClosestPowerOfTwo(int value)
{
    return int(::ClosestPowerOfTwo(uint32_t(value)));
}

bool IsPowerOfTwo(int value)
{
    return ::IsPowerOfTwo(uint32_t(value));
}

int NextPowerOfTwo(int value)
{
    return int(::NextPowerOfTwo(uint32_t(value)));
}

float HalfToFloat(uint16_t half)
{
    return ::HalfToFloat(half);
}

uint16_t FloatToHalf(float value)
{
    return ::FloatToHalf(value);
}

float GammaToLinearSpace(float value)
{
    return ::GammaToLinearSpace(value);
}

float LinearToGammaSpace(float value)
{
    return ::LinearToGammaSpace(value);
}

void INTERNAL_CALL_CorrelatedColorTemperatureToRGB(float kelvin, ColorRGBA* out)
{
    *out = CorrelatedColorTemperatureToRGB(kelvin);
}

float PerlinNoise(float x, float y)
{
    // Maps the raw noise (about -1..1) into roughly 0..1 for scripts.
    return (PerlinNoise2D(x, y) + 0.69f) / 1.483f;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Mathf::ClosestPowerOfTwo", InternalCallAddress(&ClosestPowerOfTwo)},
    {"OrvixEngine.Mathf::IsPowerOfTwo", InternalCallAddress(&IsPowerOfTwo)},
    {"OrvixEngine.Mathf::NextPowerOfTwo", InternalCallAddress(&NextPowerOfTwo)},
    {"OrvixEngine.Mathf::HalfToFloat", InternalCallAddress(&HalfToFloat)},
    {"OrvixEngine.Mathf::FloatToHalf", InternalCallAddress(&FloatToHalf)},
    {"OrvixEngine.Mathf::GammaToLinearSpace", InternalCallAddress(&GammaToLinearSpace)},
    {"OrvixEngine.Mathf::LinearToGammaSpace", InternalCallAddress(&LinearToGammaSpace)},
    {"OrvixEngine.Mathf::INTERNAL_CALL_CorrelatedColorTemperatureToRGB",
     InternalCallAddress(&INTERNAL_CALL_CorrelatedColorTemperatureToRGB)},
    {"OrvixEngine.Mathf::PerlinNoise", InternalCallAddress(&PerlinNoise)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace MathfBindings
