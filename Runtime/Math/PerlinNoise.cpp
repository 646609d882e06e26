#include "Runtime/Math/PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace
{
// The reference permutation of the improved-noise algorithm, twice, so that
// p[X + 1] + Y + 1 never needs wrapping.
#define ORVIX_PERLIN_PERMUTATION                                                                                       \
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240,  \
        21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33,   \
        88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158,  \
        231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63,   \
        161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,     \
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, \
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,   \
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218,     \
        246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107,   \
        49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205,    \
        93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

const uint8_t kPermutation[512] = {ORVIX_PERLIN_PERMUTATION, ORVIX_PERLIN_PERMUTATION};
#undef ORVIX_PERLIN_PERMUTATION

// trunc(v) AND 255 without converting huge or non-finite values to int.
inline int CellIndex(float whole)
{
    float cell = std::fmod(whole, 256.0f);
    return (cell >= 0.0f && cell < 256.0f) ? int(cell) : 0;
}

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// grad(h, a, b) of the improved-noise algorithm on the plane z = 0 is
// ca[h] * a + cb[h] * b with coefficients -1, 0 or 1: g1 = (h < 8 ? a : b)
// signed by bit 0, g2 = (h < 4 ? b : (h == 12 || h == 14 ? a : 0)) signed by bit 1.
struct GradientCoefficients
{
    float a[16];
    float b[16];

    GradientCoefficients()
    {
        for (int h = 0; h < 16; ++h)
        {
            float s1 = (h & 1) ? -1.0f : 1.0f;
            float s2 = (h & 2) ? -1.0f : 1.0f;
            a[h] = 0.0f;
            b[h] = 0.0f;
            if (h < 8)
                a[h] += s1;
            else
                b[h] += s1;
            if (h < 4)
                b[h] += s2;
            else if (h == 12 || h == 14)
                a[h] += s2;
        }
    }
};

const GradientCoefficients kGradients;

inline float Grad(int hash, float a, float b)
{
    int h = hash & 15;
    return kGradients.a[h] * a + kGradients.b[h] * b;
}

// Cell index (trunc(v) AND 255) and fraction of a non-negative coordinate.
inline void SplitCoordinate(float v, int& cell, float& fraction)
{
    if (v < 2147483648.0f)
    {
        int whole = int(v);
        cell = whole & 255;
        fraction = v - float(whole);
        return;
    }
    // Huge or non-finite: beyond int range; only the cell modulo 256 matters.
    float whole = std::trunc(v);
    cell = CellIndex(whole);
    fraction = v - whole;
}
} // namespace

float PerlinNoise2D(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    int X, Y;
    float fx, fy;
    SplitCoordinate(x, X, fx);
    SplitCoordinate(y, Y, fy);
    if (fx > 1.0f)
        fx = 1.0f;
    if (fy > 1.0f)
        fy = 1.0f;
    float u = Fade(fx);
    float v = Fade(fy);

    int A = kPermutation[X] + Y;
    int AA = kPermutation[A];
    int AB = kPermutation[A + 1];
    int B = kPermutation[X + 1] + Y;
    int BA = kPermutation[B];
    int BB = kPermutation[B + 1];

    return Lerp(v, Lerp(u, Grad(kPermutation[AA], fx, fy), Grad(kPermutation[BA], fx - 1.0f, fy)),
                Lerp(u, Grad(kPermutation[AB], fx, fy - 1.0f), Grad(kPermutation[BB], fx - 1.0f, fy - 1.0f)));
}
