// The dynamic heap as the main thread's heap (4 MB pools, split limit 1024,
// no lock) against jemalloc, on a steady live set of blocks of 16 to 4096
// bytes: every step frees one random live block and allocates a new one.

#include "Runtime/Memory/DynamicHeapAllocator.h"

#include <benchmark/benchmark.h>
#include <jemalloc/jemalloc.h>

#include <cstdint>
#include <vector>

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* ptr);

namespace
{
constexpr int kLiveBlocks = 4096;
constexpr int kStepsPerIteration = 1024;
constexpr int kScriptLength = 1 << 16;
constexpr size_t kMinimumSize = 16;
constexpr size_t kMaximumSize = 4096;

struct Step
{
    uint32_t slot;
    uint32_t size;
};

// The same pseudo-random script for both contenders.
const std::vector<Step>& Script()
{
    static const std::vector<Step> script = [] {
        std::vector<Step> steps(kScriptLength);
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (Step& step : steps)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            step.slot = static_cast<uint32_t>(state % kLiveBlocks);
            step.size = static_cast<uint32_t>(kMinimumSize + (state >> 32) % (kMaximumSize - kMinimumSize + 1));
        }
        return steps;
    }();
    return script;
}

template<typename Allocate, typename Release>
void RunSteadyLiveSet(benchmark::State& state, Allocate allocate, Release release)
{
    const std::vector<Step>& script = Script();
    std::vector<void*> live(kLiveBlocks);
    for (int i = 0; i < kLiveBlocks; ++i)
        live[i] = allocate(script[i].size);

    size_t cursor = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kStepsPerIteration; ++i)
        {
            const Step& step = script[cursor];
            cursor = (cursor + 1) & (kScriptLength - 1);
            release(live[step.slot]);
            void* block = allocate(step.size);
            *static_cast<volatile char*>(block) = 1;
            live[step.slot] = block;
        }
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);

    for (void* block : live)
        release(block);
}

void DynamicHeapSteadyLiveSet(benchmark::State& state)
{
    DynamicHeapAllocator heap(4 * 1024 * 1024, 1024, false, "ALLOC_DEFAULT_MAIN");
    heap.SetSystemMemoryFunctions(__libc_malloc, __libc_free);
    RunSteadyLiveSet(
        state, [&heap](size_t size) { return heap.Allocate(size, 16); }, [&heap](void* ptr) { heap.Deallocate(ptr); });
}

void JemallocSteadyLiveSet(benchmark::State& state)
{
    RunSteadyLiveSet(
        state, [](size_t size) { return mallocx(size, MALLOCX_ALIGN(16)); }, [](void* ptr) { dallocx(ptr, 0); });
}
} // namespace

BENCHMARK(DynamicHeapSteadyLiveSet);
BENCHMARK(JemallocSteadyLiveSet);

BENCHMARK_MAIN();
