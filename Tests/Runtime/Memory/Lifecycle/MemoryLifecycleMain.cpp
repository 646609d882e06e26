// A whole process on the real memory manager: start-up with the command-line
// store, engine threads whose entry gives each its TempAlloc stack and takes
// it back, stress on every label, the runtime clean-up, teardown and exit.
// Exit code 0 when every check held; the sanitizers fail it on any report.

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace
{
std::atomic<int> g_Failures{0};

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        g_Failures.fetch_add(1);
    }
}

struct WorkerState
{
    size_t expectedStack;
    int index;
};

void* StressEveryLabel(void* userData)
{
    const WorkerState& state = *static_cast<const WorkerState*>(userData);
    MemoryManager& manager = GetMemoryManager();
    Check(manager.GetTempAllocatorSize() == state.expectedStack, "a worker's stack has its thread's size");
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    Check(stack != nullptr && stack->GetFallbackLabel() == kMemTempOverflow,
          "a worker's stack overflows to TempOverflow");
    for (int round = 0; round < 30; ++round)
    {
        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        {
            const MemoryLabel memoryLabel = static_cast<MemoryLabel>(label);
            const size_t size = 1 + static_cast<size_t>((label * 131 + round * 17 + state.index) % 3000);
            void* block = AllocateMemory(size, 16, memoryLabel);
            Check(block != nullptr, "every label serves a worker");
            if (block == nullptr)
                continue;
            std::memset(block, state.index, size);
            block = ReallocateMemory(block, size * 2, 16, memoryLabel);
            FreeMemory(block, memoryLabel);
        }
        // Engine containers on a worker: strings under their label.
        EngineString text("a worker's string that is longer than the inline buffer");
        text.append(" and grows", 10);
        Check(text.size() == 65, "strings work on a worker");
    }
    return nullptr;
}
// Small blocks under Default passed between engine threads, each freeing
// what its neighbour allocated, as jobs hand results on.
constexpr int kChurnThreads = 8;
struct ChurnMailbox
{
    std::mutex mutex;
    std::vector<unsigned char*> blocks;
};
ChurnMailbox g_Mailboxes[kChurnThreads];

void* ChurnSmallBlocks(void* userData)
{
    const int index = static_cast<const WorkerState*>(userData)->index;
    std::vector<unsigned char*> taken;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<unsigned char*> made;
        for (int count = 0; count < 64; ++count)
        {
            const size_t size = 16 + static_cast<size_t>((count * 5 + round + index) % 8) * 16;
            unsigned char* block = static_cast<unsigned char*>(AllocateMemory(size, 16, kMemDefault));
            Check(block != nullptr, "small blocks serve every thread");
            if (block == nullptr)
                continue;
            block[0] = static_cast<unsigned char>(index);
            std::memset(block + 1, index, 15);
            made.push_back(block);
        }
        {
            ChurnMailbox& neighbour = g_Mailboxes[(index + 1) % kChurnThreads];
            std::lock_guard<std::mutex> lock(neighbour.mutex);
            taken.swap(neighbour.blocks);
        }
        for (unsigned char* block : taken)
        {
            bool intact = true;
            for (int byte = 1; byte < 16; ++byte)
                intact = intact && block[byte] == block[0];
            Check(intact, "no small block is handed to two owners");
            FreeMemory(block, kMemDefault);
        }
        taken.clear();
        ChurnMailbox& own = g_Mailboxes[index];
        std::lock_guard<std::mutex> lock(own.mutex);
        own.blocks.insert(own.blocks.end(), made.begin(), made.end());
    }
    return nullptr;
}
// Every size the main thread's listed blocks serve, allocated, freed and
// allocated again, so that the second round comes from the lists: each block
// is as large as its first-round twin, both rounds count the same, and the
// statistics come back exactly. The small blocks keep statistics of their own.
void ReuseEveryListedSizeOnTheMainThread(MemoryManager& manager)
{
    constexpr size_t kLargest = 4096;
    AllocatorInterface* allocator = manager.GetAllocator(kMemDefault);
    BucketAllocator* bucket = manager.GetBucketAllocator();
    // The test's own arrays come from the same label: taken before the baseline.
    std::vector<void*> blocks(kLargest + 1);
    std::vector<size_t> firstSizes(kLargest + 1);
    const size_t usedBefore = allocator->GetUsedBytes();
    const int32_t countBefore = allocator->GetAllocationCount();
    size_t usedByFirstRound = 0;
    for (int round = 0; round < 2; ++round)
    {
        int32_t counted = 0;
        for (size_t size = 1; size <= kLargest; ++size)
        {
            blocks[size] = AllocateMemory(size, 16, kMemDefault);
            Check(blocks[size] != nullptr, "every listed size is served on the main thread");
            const size_t blockSize = allocator->GetPtrSize(blocks[size]);
            if (round == 0)
                firstSizes[size] = blockSize;
            Check(blockSize >= size && blockSize == firstSizes[size], "a listed block is as large as a fresh one");
            if (bucket == nullptr || !bucket->Contains(blocks[size]))
                ++counted;
        }
        Check(allocator->GetAllocationCount() == countBefore + counted, "each listed block counts once");
        const size_t usedByRound = allocator->GetUsedBytes() - usedBefore;
        if (round == 0)
            usedByFirstRound = usedByRound;
        Check(usedByRound == usedByFirstRound, "listed blocks count as much as fresh ones");
        for (size_t size = kLargest; size >= 1; --size)
            FreeMemory(blocks[size], kMemDefault);
        Check(allocator->GetUsedBytes() == usedBefore && allocator->GetAllocationCount() == countBefore,
              "listed blocks' use is exact after they are freed");
    }
}

// FreeMemory tells a small block by its address before it looks at the
// label: under its own label, another of its allocator, one of an allocator
// without small blocks, or a custom label with no allocator, every cached
// size's block goes back to its own class of the calling thread's cache (the
// next request of its size takes it again) and the small blocks' use is exact.
void FreeSmallBlocksUnderEveryKindOfLabel(MemoryManager& manager)
{
    BucketAllocator* bucket = manager.GetBucketAllocator();
    if (bucket == nullptr)
        return;
    const MemoryLabel labels[] = {kMemDefault, kMemString, kMemThread,
                                  static_cast<MemoryLabel>(kFirstCustomMemoryLabel)};
    const size_t usedBefore = bucket->GetUsedBytes();
    for (const MemoryLabel label : labels)
    {
        for (size_t size = 1; size <= bucket->GetCachedBlockLimit(); ++size)
        {
            void* block = AllocateMemory(size, 16, kMemDefault);
            Check(bucket->Contains(block), "a small size comes from the small blocks");
            const size_t usedWith = bucket->GetUsedBytes();
            FreeMemory(block, label);
            Check(bucket->GetUsedBytes() == usedBefore && usedWith > usedBefore,
                  "a small block freed under any label counts as free at once");
            void* again = AllocateMemory(size, 16, kMemDefault);
            Check(again == block, "a small block freed under any label waits in its own class of the cache");
            FreeMemory(again, kMemDefault);
        }
    }
    Check(bucket->GetUsedBytes() == usedBefore, "the small blocks' use is back where it was");
}


// Freed blocks too large for the small blocks wait on lists and come back
// last freed first, where the pools would have merged them: on the main
// thread from the main heap, blocks of more pools than it remembers among
// them (the last of the four needs the pool search); on a worker from its
// lists of the thread heap.
constexpr size_t kListedSize = 3000;
constexpr int kListedBlocks = 4;

bool ListedBlocksComeBackLastFreedFirst(void* const* blocks)
{
    for (int index = 0; index < kListedBlocks; ++index)
        FreeMemory(blocks[index], kMemDefault);
    void* again[kListedBlocks];
    bool reversed = true;
    for (int index = kListedBlocks; index-- > 0;)
    {
        again[index] = AllocateMemory(kListedSize, 16, kMemDefault);
        reversed = reversed && again[index] == blocks[index];
    }
    for (void* block : again)
        FreeMemory(block, kMemDefault);
    return reversed;
}

void ReuseListedBlocksOfThreePoolsOnTheMainThread(MemoryManager& manager)
{
    AllocatorInterface* allocator = manager.GetAllocator(kMemDefault);
    // The test's own arrays come from the same heap: taken before the baseline.
    std::vector<void*> held;
    held.reserve(4 * 4096);
    std::vector<size_t> poolStarts;
    poolStarts.reserve(4);
    const size_t reservedBefore = allocator->GetReservedBytes();
    // Three pools begun, and two more blocks of the third.
    while (poolStarts.size() < 3 || held.size() < poolStarts[2] + 3)
    {
        const size_t reserved = allocator->GetReservedBytes();
        held.push_back(AllocateMemory(kListedSize, 16, kMemDefault));
        if (allocator->GetReservedBytes() != reserved)
            poolStarts.push_back(held.size() - 1);
    }
    // Pools 1, 2 and 3 by their second blocks, then pool 1 again.
    void* blocks[kListedBlocks] = {held[poolStarts[0] + 1], held[poolStarts[1] + 1], held[poolStarts[2] + 1],
                                   held[poolStarts[0] + 2]};
    Check(ListedBlocksComeBackLastFreedFirst(blocks), "the main heap lists blocks of every pool");
    for (void* block : held)
    {
        if (std::find(std::begin(blocks), std::end(blocks), block) == std::end(blocks))
            FreeMemory(block, kMemDefault);
    }
    Check(allocator->GetReservedBytes() == reservedBefore, "the pools go with their last blocks");
}

void* ReuseListedBlocksOnAWorker(void*)
{
    void* blocks[kListedBlocks];
    for (void*& block : blocks)
        block = AllocateMemory(kListedSize, 16, kMemDefault);
    Check(ListedBlocksComeBackLastFreedFirst(blocks), "a worker's freed blocks come back from its lists");
    return nullptr;
}

// A worker's requests that its lists serve, through the entry points: the
// first carves a batch for the list, the rest take from it without the lock,
// twice over; each taking below the last check's floor must raise the peak.
// Then it frees a block of the main heap, which must wait for the main
// thread rather than join the worker's lists.
struct WorkerListsCase
{
    size_t size;
    ThreadSplitAllocator* split;
    void* mainHeapBlock;
    size_t heldBytes;
    // Before the main heap's block: its wait takes storage from the thread heap.
    size_t usedBetween;
};

void* TakeFromAWorkersListsAndFreeAMainHeapBlock(void* userData)
{
    WorkerListsCase& listsCase = *static_cast<WorkerListsCase*>(userData);
    DynamicHeapAllocator* threadHeap = listsCase.split->GetThreadHeap();
    constexpr int kBlocks = 16;
    for (int round = 0; round < 2; ++round)
    {
        void* blocks[kBlocks];
        listsCase.heldBytes = 0;
        for (void*& block : blocks)
        {
            block = AllocateMemory(listsCase.size, 16, kMemDefault);
            Check(threadHeap->Contains(block), "a worker's listed sizes come from the thread heap");
            listsCase.heldBytes += threadHeap->GetPtrSize(block);
        }
        for (void* block : blocks)
            FreeMemory(block, kMemDefault);
    }
    listsCase.usedBetween = threadHeap->GetUsedBytes();
    FreeMemory(listsCase.mainHeapBlock, kMemDefault);
    return nullptr;
}

void CheckAWorkersListsOnEveryListedWidth(MemoryManager& manager)
{
    ThreadSplitAllocator* split = static_cast<ThreadSplitAllocator*>(manager.GetAllocator(kMemDefault));
    DynamicHeapAllocator* threadHeap = split->GetThreadHeap();
    DynamicHeapAllocator* mainHeap = split->GetMainHeap();
    // Past the small blocks, one of 32-byte steps and the largest the lists
    // serve: each case's blocks pass the peaks before it.
    for (size_t size : {size_t(1024), size_t(1500), size_t(4096)})
    {
        const size_t usedBefore = threadHeap->GetUsedBytes();
        const size_t peakBefore = threadHeap->GetPeakUsedBytes();
        const int32_t mainCountBefore = mainHeap->GetAllocationCount();
        WorkerListsCase listsCase{size, split, AllocateMemory(size, 16, kMemDefault), 0, 0};
        Check(mainHeap->Contains(listsCase.mainHeapBlock), "the main thread's request comes from the main heap");
        Thread worker;
        worker.Start(TakeFromAWorkersListsAndFreeAMainHeapBlock, &listsCase);
        worker.Join(false);
        Check(listsCase.usedBetween == usedBefore, "a worker's listed blocks count as free");
        Check(usedBefore + listsCase.heldBytes > peakBefore, "the case's blocks pass the peak before it");
        Check(threadHeap->GetPeakUsedBytes() == usedBefore + listsCase.heldBytes,
              "blocks a worker takes from its lists raise the peak");
        Check(split->GetDeferredCount() == 1 && mainHeap->GetAllocationCount() == mainCountBefore + 1,
              "a worker's free of a main heap block waits for the main thread");
        manager.FrameMaintenance(false);
        Check(split->GetDeferredCount() == 0 && mainHeap->GetAllocationCount() == mainCountBefore,
              "the main thread frees the waiting block");
    }
}
} // namespace

int main(int argc, char** argv)
{
    SetupCommandLine(argc, argv);
    SetMainThreadID(pthread_self());
    MemoryManager& manager = GetMemoryManager();
    manager.InitializeMainThread();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    Check(manager.IsInitialized(), "the set-up leaves bootstrap");
    const bool systemAllocator = HasCommandLineOption(EngineString("systemallocator"));
    Check(manager.GetAllocatorCount() == (systemAllocator ? 7 : 8), "the default instances are registered");
    Check(manager.GetTempAllocatorSize() == 1024 * 1024, "the main thread has a 1 MB stack");

    // Before the lists fill up with every size's blocks.
    if (!systemAllocator)
    {
        ReuseListedBlocksOfThreePoolsOnTheMainThread(manager);
        Thread worker;
        worker.Start(ReuseListedBlocksOnAWorker, nullptr);
        worker.Join(false);
        CheckAWorkersListsOnEveryListedWidth(manager);
    }
    ReuseEveryListedSizeOnTheMainThread(manager);
    FreeSmallBlocksUnderEveryKindOfLabel(manager);

    // A static that holds heap memory from the default instances until exit.
    {
        EngineStringVector strings;
        strings.push_back(EngineString("first entry of the command-line string list"));
        strings.push_back(EngineString("second entry of the command-line string list"));
        SetCommandLineStringList(strings);
    }

    constexpr int kThreads = 8;
    Thread threads[kThreads];
    WorkerState states[kThreads];
    for (int index = 0; index < kThreads; ++index)
    {
        states[index] = WorkerState{index % 2 == 0 ? Thread::kDefaultTempAllocatorSize : 256 * 1024, index};
        threads[index].SetTempAllocatorSize(states[index].expectedStack);
        threads[index].Start(StressEveryLabel, &states[index]);
    }
    for (Thread& thread : threads)
        thread.Join(false);
    Check(manager.GetTLSAllocator()->GetReservedBytes() == 1024 * 1024, "every worker's stack went back");

    // Blocks cached by threads that are gone are free again: the small
    // blocks' use is back where it was, and the peak never below it.
    if (BucketAllocator* bucket = manager.GetBucketAllocator())
    {
        const size_t usedBefore = bucket->GetUsedBytes();
        Thread churners[kChurnThreads];
        for (int index = 0; index < kChurnThreads; ++index)
            churners[index].Start(ChurnSmallBlocks, &states[index]);
        for (Thread& thread : churners)
            thread.Join(false);
        for (ChurnMailbox& mailbox : g_Mailboxes)
        {
            for (unsigned char* block : mailbox.blocks)
                FreeMemory(block, kMemDefault);
            mailbox.blocks.clear();
        }
        Check(bucket->GetUsedBytes() == usedBefore, "small blocks' use is exact after cross-thread frees");
        Check(bucket->GetPeakUsedBytes() >= bucket->GetUsedBytes(), "the small blocks' peak covers their use");
    }

    manager.FrameMaintenance(false);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    Check(GetCommandLineStringList().empty(), "the runtime clean-up released the string list");
    manager.FrameMaintenance(true);
    MemoryManager::ThreadCleanup();
    Check(!manager.IsInitialized() && manager.GetAllocatorCount() == 0, "teardown rebinds the fallback");

    // Late work after teardown is served by the fallback heap.
    void* late = AllocateMemory(100, 16, kMemDefault);
    Check(manager.GetFallbackAllocator()->Contains(late), "late allocations come from the fallback");
    FreeMemory(late, kMemDefault);

    const int failures = g_Failures.load();
    std::fprintf(stderr, "%s\n", failures == 0 ? "memory lifecycle passed" : "memory lifecycle failed");
    return failures == 0 ? 0 : 1;
}
