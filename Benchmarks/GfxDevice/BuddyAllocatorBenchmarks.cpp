// BuddyAllocator under the Vulkan device's pattern: a handful of live
// sub-allocations of mixed sizes per thread, allocated and freed in turn, on
// one thread and on several at once over one allocator.

#include "Runtime/GfxDevice/BuddyAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
// Made once for every run and thread count; each run returns what it took.
BuddyAllocator& SharedAllocator()
{
    static BuddyAllocator* allocator = [] {
        BuddyAllocator* made = new BuddyAllocator();
        made->Init(kMemGfxDevice, 256, 1u << 20, 16);
        return made;
    }();
    return *allocator;
}

// Sizes as buffers and small images ask for them, 256 bytes to 32 KiB.
const uint32_t kSizes[] = {256, 4096, 1024, 300, 32768, 512, 8192, 2000};
const int kLive = 8;

void BM_BuddyAllocateFree(benchmark::State& state)
{
    BuddyAllocator& allocator = SharedAllocator();
    uint32_t handles[kLive] = {};
    int next = 0;
    for (auto _ : state)
    {
        const int slot = next % kLive;
        if (handles[slot] != 0)
            allocator.Free(handles[slot]);
        handles[slot] = allocator.Allocate(kSizes[next % 8]);
        benchmark::DoNotOptimize(handles[slot]);
        ++next;
    }
    for (uint32_t handle : handles)
        allocator.Free(handle);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuddyAllocateFree)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
} // namespace
