// The default allocator instances after the main-thread set-up against
// tcmalloc and mimalloc: AllocateMemory and FreeMemory of 16 to 128 bytes and of mixed
// sizes up to 4 KB, on 1 and 8 threads, the 8-thread runs freeing blocks that
// another thread allocated. TempAlloc push and pop against mimalloc.

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/MainThreadID.h"

#include <benchmark/benchmark.h>
#include <gperftools/malloc_extension_c.h>
#include <gperftools/tcmalloc.h>
#include <mimalloc.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{
constexpr int kBatch = 256;
constexpr int kMaxThreads = 8;

struct EngineHeap
{
    static void* Allocate(size_t size) { return AllocateMemory(size, 16, kMemDefault); }
    static void Free(void* ptr) { FreeMemory(ptr, kMemDefault); }
};

struct TcmallocHeap
{
    static void* Allocate(size_t size) { return tc_malloc(size); }
    static void Free(void* ptr) { tc_free(ptr); }
};

struct MimallocHeap
{
    static void* Allocate(size_t size) { return mi_malloc(size); }
    static void Free(void* ptr) { mi_free(ptr); }
};

// Sizes drawn once, so both sides see the same sequence.
std::vector<size_t> MakeSizes(size_t smallest, size_t largest)
{
    std::vector<size_t> sizes(kBatch);
    uint32_t state = 12345;
    for (size_t& size : sizes)
    {
        state = state * 1664525u + 1013904223u;
        size = smallest + (state >> 8) % (largest - smallest + 1);
    }
    return sizes;
}

const std::vector<size_t> kSmallSizes = MakeSizes(16, 128);
const std::vector<size_t> kMixedSizes = MakeSizes(16, 4096);

// Each thread leaves its batch in its own mailbox and frees the batch that
// its neighbour left, so that most frees happen on another thread.
struct Mailbox
{
    std::mutex mutex;
    std::vector<void*> blocks;
};
std::array<Mailbox, kMaxThreads> g_Mailboxes;

template<typename Heap> void FreeAll(std::vector<void*>& blocks)
{
    for (void* block : blocks)
        Heap::Free(block);
    blocks.clear();
}

template<typename Heap> void AllocateAndFree(benchmark::State& state, const std::vector<size_t>& sizes)
{
    const int threads = state.threads();
    const int index = state.thread_index();
    std::vector<void*> batch;
    batch.reserve(kBatch);
    std::vector<void*> taken;
    taken.reserve(kBatch);
    for (auto _ : state)
    {
        for (size_t size : sizes)
            batch.push_back(Heap::Allocate(size));
        benchmark::DoNotOptimize(batch.data());
        if (threads == 1)
        {
            FreeAll<Heap>(batch);
            continue;
        }
        {
            Mailbox& neighbour = g_Mailboxes[(index + 1) % threads];
            std::lock_guard<std::mutex> lock(neighbour.mutex);
            taken.swap(neighbour.blocks);
        }
        FreeAll<Heap>(taken);
        {
            Mailbox& own = g_Mailboxes[index];
            std::lock_guard<std::mutex> lock(own.mutex);
            own.blocks.swap(batch);
        }
        FreeAll<Heap>(batch); // whatever was still waiting in our own box
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (threads > 1)
    {
        Mailbox& own = g_Mailboxes[index];
        std::lock_guard<std::mutex> lock(own.mutex);
        FreeAll<Heap>(own.blocks);
    }
}

void BM_Engine_Small(benchmark::State& state)
{
    AllocateAndFree<EngineHeap>(state, kSmallSizes);
}
void BM_Tcmalloc_Small(benchmark::State& state)
{
    AllocateAndFree<TcmallocHeap>(state, kSmallSizes);
}
void BM_Mimalloc_Small(benchmark::State& state)
{
    AllocateAndFree<MimallocHeap>(state, kSmallSizes);
}
void BM_Engine_Mixed(benchmark::State& state)
{
    AllocateAndFree<EngineHeap>(state, kMixedSizes);
}
void BM_Tcmalloc_Mixed(benchmark::State& state)
{
    AllocateAndFree<TcmallocHeap>(state, kMixedSizes);
}
void BM_Mimalloc_Mixed(benchmark::State& state)
{
    AllocateAndFree<MimallocHeap>(state, kMixedSizes);
}

BENCHMARK(BM_Engine_Small)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Tcmalloc_Small)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Engine_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Tcmalloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Mimalloc_Small)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Mimalloc_Mixed)->Threads(1)->Threads(8)->UseRealTime();

// Temporary memory: a nest of 8 pushes popped in reverse, as scoped
// temporary buffers are used.
constexpr int kDepth = 8;

void BM_TempAlloc_PushPop(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = AllocateMemory(size, 16, kMemTempAlloc);
        benchmark::DoNotOptimize(blocks);
        for (int depth = kDepth - 1; depth >= 0; --depth)
            FreeMemory(blocks[depth], kMemTempAlloc);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}

void BM_Mimalloc_PushPop(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = mi_malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (int depth = kDepth - 1; depth >= 0; --depth)
            mi_free(blocks[depth]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}

BENCHMARK(BM_TempAlloc_PushPop)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_Mimalloc_PushPop)->Arg(32)->Arg(256)->Arg(4096);

size_t TcmallocAllocatedBytes()
{
    size_t bytes = 0;
    MallocExtension_GetNumericProperty("generic.current_allocated_bytes", &bytes);
    return bytes;
}

// The engine's pools and large blocks must come from the C library itself,
// not from the peer that replaced malloc in this binary.
bool EngineBypassesTcmalloc()
{
    constexpr size_t kLarge = 64 * 1024 * 1024;
    const size_t before = TcmallocAllocatedBytes();
    void* block = AllocateMemory(kLarge, 16, kMemDefault);
    const size_t during = TcmallocAllocatedBytes();
    FreeMemory(block, kMemDefault);
    return block != nullptr && during < before + kLarge / 2;
}
} // namespace

int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().InitializeMainThread();
    if (!EngineBypassesTcmalloc())
    {
        std::fprintf(stderr, "engine allocations reached tcmalloc: the comparison would be void\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
