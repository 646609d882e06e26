// Goals: PerlinNoise2D over a 1024 x 1024 grid at least as fast as
// stb_perlin_noise3 at z = 0, and FloatToHalf / HalfToFloat over 1M values at
// least as fast as Imath's half.
#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Math/HalfToFloat.h"
#include "Runtime/Math/PerlinNoise.h"

#include <benchmark/benchmark.h>

#include <Imath/half.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kGridSize = 1024;
constexpr float kGridStep = 0.0371f; // several cells per row, never on integers
constexpr size_t kHalfCount = 1 << 20;

void BM_PerlinNoise2D(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int y = 0; y < kGridSize; ++y)
            for (int x = 0; x < kGridSize; ++x)
                sum += PerlinNoise2D(float(x) * kGridStep, float(y) * kGridStep);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGridSize * kGridSize);
}
BENCHMARK(BM_PerlinNoise2D)->Unit(benchmark::kMillisecond);

void BM_StbPerlinNoise3(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int y = 0; y < kGridSize; ++y)
            for (int x = 0; x < kGridSize; ++x)
                sum += stb_perlin_noise3(float(x) * kGridStep, float(y) * kGridStep, 0.0f, 0, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGridSize * kGridSize);
}
BENCHMARK(BM_StbPerlinNoise3)->Unit(benchmark::kMillisecond);

// A spread of magnitudes: denormals, normals and overflowing values, both signs.
const std::vector<float>& FloatInputs()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(kHalfCount);
        uint32_t state = 12345u;
        for (size_t i = 0; i < kHalfCount; ++i)
        {
            state = state * 1664525u + 1013904223u;
            uint32_t exponent = 100u + (state >> 27); // 2^-27 .. 2^4 and beyond with the scale below
            uint32_t bits = (state & 0x807fffffu) | (exponent << 23);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v[i] = f * ((i & 7) == 0 ? 8192.0f : 1.0f);
        }
        return v;
    }();
    return values;
}

const std::vector<uint16_t>& HalfInputs()
{
    static const std::vector<uint16_t> values = [] {
        std::vector<uint16_t> v(kHalfCount);
        for (size_t i = 0; i < kHalfCount; ++i)
            v[i] = uint16_t((i * 40503u) & 0xffffu);
        return v;
    }();
    return values;
}

void BM_FloatToHalf(benchmark::State& state)
{
    InitializeHalfConversionTable();
    const std::vector<float>& in = FloatInputs();
    std::vector<uint16_t> out(kHalfCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kHalfCount; ++i)
            out[i] = FloatToHalf(in[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalfCount));
}
BENCHMARK(BM_FloatToHalf)->Unit(benchmark::kMicrosecond);

void BM_ImathFloatToHalf(benchmark::State& state)
{
    const std::vector<float>& in = FloatInputs();
    std::vector<uint16_t> out(kHalfCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kHalfCount; ++i)
            out[i] = Imath::half(in[i]).bits();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalfCount));
}
BENCHMARK(BM_ImathFloatToHalf)->Unit(benchmark::kMicrosecond);

void BM_HalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t>& in = HalfInputs();
    std::vector<float> out(kHalfCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kHalfCount; ++i)
            out[i] = HalfToFloat(in[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalfCount));
}
BENCHMARK(BM_HalfToFloat)->Unit(benchmark::kMicrosecond);

void BM_ImathHalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t>& in = HalfInputs();
    std::vector<float> out(kHalfCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kHalfCount; ++i)
        {
            Imath::half h;
            h.setBits(in[i]);
            out[i] = float(h);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHalfCount));
}
BENCHMARK(BM_ImathHalfToFloat)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
