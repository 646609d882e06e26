#include "Runtime/Math/Gradient.h"

#include <algorithm>

namespace
{
inline float ClampUnit(float t)
{
    // NaN lands on 0.
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// Stable in-place gnome sort by time; equal times keep their order. Few keys:
// the swaps also move whatever belongs to each time.
template<class Time, class Swap> void GnomeSortByTime(const Time* times, int count, Swap swap)
{
    int i = 0;
    while (i < count - 1)
    {
        if (times[i + 1] < times[i])
        {
            swap(i, i + 1);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
}

// Index of the segment end for u in blend mode, or of the key in fixed mode.
struct KeySample
{
    int lower, upper;
    float fraction;
};

KeySample SampleKeys(const uint16_t* times, int count, int mode, float u)
{
    float first = float(times[0]);
    float last = float(times[count - 1]);
    u = std::min(std::max(u, first), last);
    if (mode == Gradient::kModeBlend)
    {
        int i = 1;
        while (i < count - 1 && float(times[i]) < u)
            ++i;
        float start = float(times[i - 1]);
        float length = std::max(float(times[i]) - start, 1e-6f);
        return KeySample{i - 1, i, std::min((u - start) / length, 1.0f)};
    }
    int i = 0;
    while (i < count - 1 && float(times[i]) < u)
        ++i;
    return KeySample{i, i, 0.0f};
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kModeBlend;
}

uint16_t Gradient::EncodeTime(float time)
{
    return uint16_t(ClampUnit(time) * 65535.0f + 0.5f);
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    if (count >= 1)
    {
        int used = std::min(count, int(kMaxKeys));
        for (int i = 0; i < used; ++i)
        {
            m_Keys[i].r = keys[i].color.r;
            m_Keys[i].g = keys[i].color.g;
            m_Keys[i].b = keys[i].color.b;
            m_ColorTimes[i] = EncodeTime(keys[i].time);
        }
        m_NumColorKeys = uint8_t(used);
    }
    if (count >= 2)
    {
        GnomeSortByTime(m_ColorTimes, m_NumColorKeys, [this](int i, int j) { SwapColorKeys(i, j); });
    }
    else
    {
        // One key (or none) covers the whole range; its own time is lost.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
        m_NumColorKeys = 2;
    }
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    if (count >= 1)
    {
        int used = std::min(count, int(kMaxKeys));
        for (int i = 0; i < used; ++i)
        {
            m_Keys[i].a = keys[i].alpha;
            m_AlphaTimes[i] = EncodeTime(keys[i].time);
        }
        m_NumAlphaKeys = uint8_t(used);
    }
    if (count >= 2)
    {
        GnomeSortByTime(m_AlphaTimes, m_NumAlphaKeys, [this](int i, int j) { SwapAlphaKeys(i, j); });
    }
    else
    {
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
        m_NumAlphaKeys = 2;
    }
}

void Gradient::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys,
                       int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void Gradient::SetConstantColor(const ColorRGBA& color)
{
    m_Keys[0] = color;
    m_NumColorKeys = 1;
    m_NumAlphaKeys = 1;
}

void Gradient::EnsureTwoColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
    m_NumColorKeys = 2;
}

void Gradient::EnsureTwoAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
    m_NumAlphaKeys = 2;
}

void Gradient::SwapColorKeys(int i, int j)
{
    std::swap(m_Keys[i].r, m_Keys[j].r);
    std::swap(m_Keys[i].g, m_Keys[j].g);
    std::swap(m_Keys[i].b, m_Keys[j].b);
    std::swap(m_ColorTimes[i], m_ColorTimes[j]);
}

void Gradient::SwapAlphaKeys(int i, int j)
{
    std::swap(m_Keys[i].a, m_Keys[j].a);
    std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
}

ColorRGBA Gradient::Evaluate(float time) const
{
    float u = ClampUnit(time) * 65535.0f;
    // Counts are at most 8 by every setter and by the reader.
    int colorCount = std::min(int(m_NumColorKeys), int(kMaxKeys));
    int alphaCount = std::min(int(m_NumAlphaKeys), int(kMaxKeys));

    ColorRGBA result(1.0f, 1.0f, 1.0f, 1.0f);
    if (colorCount >= 2)
    {
        KeySample s = SampleKeys(m_ColorTimes, colorCount, m_Mode == kModeBlend ? kModeBlend : kModeFixed, u);
        const ColorRGBA& a = m_Keys[s.lower];
        const ColorRGBA& b = m_Keys[s.upper];
        result.r = a.r + (b.r - a.r) * s.fraction;
        result.g = a.g + (b.g - a.g) * s.fraction;
        result.b = a.b + (b.b - a.b) * s.fraction;
    }
    if (alphaCount >= 2)
    {
        KeySample s = SampleKeys(m_AlphaTimes, alphaCount, m_Mode == kModeBlend ? kModeBlend : kModeFixed, u);
        float a = m_Keys[s.lower].a;
        float b = m_Keys[s.upper].a;
        result.a = a + (b - a) * s.fraction;
    }
    return result;
}

void Gradient::BuildOptimized(OptimizedGradient& out) const
{
    int colorCount = std::min(int(m_NumColorKeys), int(kMaxKeys));
    int alphaCount = std::min(int(m_NumAlphaKeys), int(kMaxKeys));

    // Colour times use the single-precision 1/65535, alpha times a division:
    // the two differ in the last bit for a few values, as stored data expects.
    const float kInverseMaxTime = 1.0f / 65535.0f;
    float times[16];
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        times[count++] = float(m_ColorTimes[i]) * kInverseMaxTime;
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = float(m_AlphaTimes[i]) / 65535.0f;

    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    if (m_Mode == kModeFixed)
    {
        for (int i = 0; i < count; ++i)
            times[i] -= kInverseMaxTime;
    }

    GnomeSortByTime(times, count, [&times](int i, int j) { std::swap(times[i], times[j]); });

    if (count < 16)
        times[count++] = 1.0f;
    else
        times[15] = 1.0f;
    out.count = count;

    int padded = (count + 3) & ~3;
    for (int k = 0; k < padded; ++k)
        out.times[k] = k < count ? times[k] : 1.0f;
    for (int k = 0; k < padded; ++k)
        out.colors[k] = ToColorRGBA8(Evaluate(out.times[k])).GetUInt32();
    if (count >= 2)
    {
        for (int k = 1; k < padded; ++k)
            out.reciprocals[k] = 1.0f / (out.times[k] - out.times[k - 1]);
    }
}
