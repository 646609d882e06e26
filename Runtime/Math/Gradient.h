#pragma once
// Colour ramp of up to eight colour keys and, independently, eight alpha keys,
// with key times stored as 16-bit fractions. Keys live inline, so a gradient is
// small and copied freely; it has no synchronisation of its own.
#include <cstdint>

#include "Runtime/Math/ColorRGBA.h"

// The managed key records share these layouts (20 and 8 bytes).
struct GradientColorKey
{
    ColorRGBA color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// The merged, sorted time list that per-particle code walks: byte colours,
// times and the reciprocals of the time steps, 52 words in all.
struct OptimizedGradient
{
    uint32_t colors[16];   // ColorRGBA8 words of the merged keys
    float times[16];       // padded with 1.0 up to a multiple of four
    float reciprocals[16]; // reciprocals[k] = 1 / (times[k] - times[k-1]); [0] is not written
    int32_t count;         // merged keys, 1..16, including the final 1.0
    uint32_t unused[3];
};
static_assert(sizeof(OptimizedGradient) == 52 * 4, "the packed form is 52 words");

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;
    enum Mode
    {
        kModeBlend = 0,
        kModeFixed = 1
    };

    Gradient();

    // Counts above 8 are cut to 8; 0 or 1 keys are widened to cover the whole range.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);
    void SetConstantColor(const ColorRGBA& color);
    void EnsureTwoColorKeys();
    void EnsureTwoAlphaKeys();
    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);

    ColorRGBA Evaluate(float time) const;
    void BuildOptimized(OptimizedGradient& out) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    const ColorRGBA& GetKey(int i) const { return m_Keys[i]; }
    uint16_t GetColorTime(int i) const { return m_ColorTimes[i]; }
    uint16_t GetAlphaTime(int i) const { return m_AlphaTimes[i]; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }

    static uint16_t EncodeTime(float time);
    static float DecodeTime(uint16_t time) { return float(time) / 65535.0f; }

    static const char* GetTypeString() { return "Gradient"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Colour keys use r, g, b of m_Keys[i]; alpha keys use its a.
    ColorRGBA m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};

template<class TransferFunction> void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    if constexpr (requires { transfer.SetVersion(2); })
        transfer.SetVersion(2);

    // Version 1 stored its keys as byte colours.
    bool byteColorKeys = false;
    if constexpr (requires { transfer.StoredVersionAtMost(1); })
        byteColorKeys = transfer.StoredVersionAtMost(1);
    for (int i = 0; i < kMaxKeys; ++i)
    {
        if (byteColorKeys)
        {
            ColorRGBA8 stored = ToColorRGBA8(m_Keys[i]);
            transfer.Transfer(stored, kKeyNames[i]);
            m_Keys[i] = ToColorRGBA(stored);
        }
        else
        {
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        }
    }
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    if constexpr (requires { transfer.Align(); })
        transfer.Align();

    // The counts are bytes from the file while each key array holds 8: a
    // corrupt or hostile file must not make evaluation read past the arrays.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
}
