#pragma once
// xorshift128 generators: Rand, and SimdRandom (four lanes side by side for
// vectorised draws). Deterministic: the same seed gives the same sequence.
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * kSeedMultiplier + 1u;
        z = y * kSeedMultiplier + 1u;
        w = z * kSeedMultiplier + 1u;
    }

    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // Both 0 and 1 are reachable: 8388607 times the scale rounds to exactly 1.
    float GetFloat() { return float(Get() & 0x007FFFFFu) * kFloatScale; }

    static constexpr uint32_t kSeedMultiplier = 1812433253u;
    static constexpr float kFloatScale = 1.1920930376163597e-07f;

    // The state words in the order of the scripting state record.
    uint32_t x, y, z, w;
};

struct SimdRandom
{
    static constexpr uint32_t kLaneSeedSpacing = 367u;

    // Lane i is Rand seeded with seed + 367 i.
    void Seed(uint32_t seed)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            Rand r(seed + kLaneSeedSpacing * uint32_t(lane));
            x[lane] = r.x;
            y[lane] = r.y;
            z[lane] = r.z;
            w[lane] = r.w;
        }
    }

    // Structure of arrays: lane i's state is x[i], y[i], z[i], w[i].
    alignas(16) uint32_t x[4];
    alignas(16) uint32_t y[4];
    alignas(16) uint32_t z[4];
    alignas(16) uint32_t w[4];
};

// The one process-wide generator of the scripting API (main thread only).
// Seeded from the calendar clock during static initialisation.
Rand& GetScriptingRandom();

// Random.Range: min * v + max * (1 - v), both ends inclusive.
inline float RangedRandom(Rand& r, float min, float max)
{
    float v = r.GetFloat();
    return min * v + max * (1.0f - v);
}

// Random.Range for ints: [min, max) or (max, min]; min == max draws nothing.
inline int RangedRandom(Rand& r, int min, int max)
{
    if (min < max)
        return int(uint32_t(min) + r.Get() % (uint32_t(max) - uint32_t(min)));
    if (min > max)
        return int(uint32_t(min) - r.Get() % (uint32_t(min) - uint32_t(max)));
    return min;
}
