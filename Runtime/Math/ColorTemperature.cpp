#include "Runtime/Math/ColorTemperature.h"

#include "Runtime/Math/ColorRGBA.h"

#include <algorithm>

namespace
{
float ClampChannel(float c)
{
    return std::min(std::max(c, 0.0f), 1.0f);
}
} // namespace

ColorRGBA CorrelatedColorTemperatureToRGB(float kelvin)
{
    float t = kelvin / 1000.0f;
    float t2 = t * t;
    bool forceRed = false;
    float forcedRed = 0.0f;
    if (kelvin < 1000.0f)
    {
        t = 1.0f;
        t2 = 1.0f;
        forceRed = true;
        forcedRed = 1.0f;
    }
    else if (kelvin > 40000.0f)
    {
        t = 40.0f;
        t2 = 1600.0f;
        forceRed = true;
        forcedRed = 0.32911316f;
    }

    float red;
    if (forceRed)
        red = forcedRed;
    else if (t < 6.57f)
        red = 1.0f;
    else
        red = (0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f);

    float green;
    if (t < 6.57f)
        green = (414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2);
    else
        green = (734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f);

    float blue;
    if (t > 6.57f)
        blue = 1.0f;
    else
        blue = (348.963f - 523.53f * t + 183.62f * t2) / (2848.82f - 214.52f * t + 78.8614f * t2);

    return ColorRGBA(ClampChannel(red), ClampChannel(green), ClampChannel(blue), 1.0f);
}
