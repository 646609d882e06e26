// A pass of the player loop with every slot empty and with 113 trivial steps,
// against a plain loop that calls the same functions through std::function
// (the goal: at most 1.2 times its time). The frame pacing at 60 Hz against
// std::this_thread::sleep_until on steady_clock: the mean distance of a
// frame from 1/60 s (the goal: no more than the peer's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// The slots a pass calls, in the pass's order; 113 of the 128.
const std::vector<int32_t>& PassSlots()
{
    static const std::vector<int32_t> slots = [] {
        std::vector<int32_t> order = {0, 1, 3, 2, 4, 5, 6};
        for (int32_t slot = 8; slot <= 27; ++slot)
            order.push_back(slot);
        order.push_back(36);
        for (int32_t slot = 28; slot <= 35; ++slot)
            order.push_back(slot);
        order.push_back(37);
        for (int32_t slot : {38, 51, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 52, 53, 54, 55, 60, 56, 57, 58,
                             59, 61, 63, 62})
            order.push_back(slot);
        for (int32_t slot = 64; slot <= 75; ++slot)
            order.push_back(slot);
        for (int32_t slot : {80, 81, 112, 76, 77, 78})
            order.push_back(slot);
        for (int32_t slot = 82; slot <= 91; ++slot)
            order.push_back(slot);
        for (int32_t slot : {79, 92, 93, 113, 94, 95, 96, 97, 98, 99, 111, 101, 102, 114})
            order.push_back(slot);
        for (int32_t slot = 103; slot <= 110; ++slot)
            order.push_back(slot);
        return order;
    }();
    return slots;
}

int64_t g_Steps = 0;
void TrivialStep()
{
    benchmark::DoNotOptimize(++g_Steps);
}

void ClearSlots()
{
    for (int32_t slot = 0; slot < kPlayerLoopSlotCount; ++slot)
        GetPlayerLoopSlotTable()[slot] = nullptr;
}

void BM_PlayerLoopEmpty(benchmark::State& state)
{
    ClearSlots();
    for (auto _ : state)
        PlayerLoop();
}
BENCHMARK(BM_PlayerLoopEmpty);

void BM_StdFunctionLoopEmpty(benchmark::State& state)
{
    std::vector<std::function<void()>> steps(PassSlots().size());
    for (auto _ : state)
    {
        for (const std::function<void()>& step : steps)
            if (step)
                step();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdFunctionLoopEmpty);

void BM_PlayerLoopTrivialSteps(benchmark::State& state)
{
    ClearSlots();
    for (int32_t slot : PassSlots())
        GetPlayerLoopSlotTable()[slot] = &TrivialStep;
    for (auto _ : state)
        PlayerLoop();
    ClearSlots();
}
BENCHMARK(BM_PlayerLoopTrivialSteps);

void BM_StdFunctionLoopTrivialSteps(benchmark::State& state)
{
    std::vector<std::function<void()>> steps(PassSlots().size(), std::function<void()>(&TrivialStep));
    for (auto _ : state)
        for (const std::function<void()>& step : steps)
            if (step)
                step();
}
BENCHMARK(BM_StdFunctionLoopTrivialSteps);

constexpr double kFrame = 1.0 / 60.0;

void BM_WaitForTargetFrameRate60(benchmark::State& state)
{
    TimeManager time(kMemBaseObject, kObjectCreateNormal);
    time.WaitForTargetFrameRate(0.0f);
    double deviation = 0.0;
    int64_t frames = 0;
    auto last = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        time.WaitForTargetFrameRate(60.0f);
        const auto now = std::chrono::steady_clock::now();
        deviation += std::fabs(std::chrono::duration<double>(now - last).count() - kFrame);
        last = now;
        ++frames;
    }
    state.counters["mean_deviation_us"] = frames > 0 ? deviation / double(frames) * 1e6 : 0.0;
}
BENCHMARK(BM_WaitForTargetFrameRate60)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_SleepUntil60(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    auto next = Clock::now() + frame;
    double deviation = 0.0;
    int64_t frames = 0;
    auto last = Clock::now();
    for (auto _ : state)
    {
        std::this_thread::sleep_until(next);
        next += frame;
        const auto now = Clock::now();
        deviation += std::fabs(std::chrono::duration<double>(now - last).count() - kFrame);
        last = now;
        ++frames;
    }
    state.counters["mean_deviation_us"] = frames > 0 ? deviation / double(frames) * 1e6 : 0.0;
}
BENCHMARK(BM_SleepUntil60)->Iterations(120)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
