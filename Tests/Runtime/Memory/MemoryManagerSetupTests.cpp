#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/MappedPageAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Player/MainThreadID.h"
#include "Tests/Runtime/Memory/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The command line the set-up sees: one option and its first value.
const char* s_Option = nullptr;
const char* s_Value = "";

bool TestQuery(const char* name, char* value, size_t capacity)
{
    value[0] = '\0';
    if (s_Option == nullptr || std::strcmp(name, s_Option) != 0)
        return false;
    std::strncpy(value, s_Value, capacity - 1);
    value[capacity - 1] = '\0';
    return true;
}

// A manager of its own, set up on this thread as the main thread; the
// process manager stays in bootstrap.
class MemorySetupTest : public testing::Test
{
protected:
    MemorySetupTest()
    {
        SetMainThreadID(pthread_self());
        MemoryManager::SetCommandLineQuery(TestQuery);
    }
    ~MemorySetupTest() override
    {
        m_Manager.reset();
        MemoryManager::SetCommandLineQuery(nullptr);
        s_Option = nullptr;
        s_Value = "";
        SetMainThreadID(0);
    }

    MemoryManager& SetUp(const char* option = nullptr, const char* value = "")
    {
        s_Option = option;
        s_Value = value;
        m_Manager->InitializeMainThread();
        return *m_Manager;
    }

    std::vector<std::string> RegisteredNames() const
    {
        std::vector<std::string> names;
        for (int index = 0; index < m_Manager->GetAllocatorCount(); ++index)
            names.push_back(m_Manager->GetAllocatorName(index));
        return names;
    }

    ThreadSplitAllocator* Split(int index) const
    {
        return static_cast<ThreadSplitAllocator*>(m_Manager->GetAllocatorByIndex(index));
    }

    template<typename Function> void OnWorker(Function function, size_t stackSize = 0)
    {
        std::thread worker([&] {
            if (stackSize != 0)
                m_Manager->SetUpThread(stackSize);
            function();
            m_Manager->CleanUpThread();
        });
        worker.join();
    }

    std::unique_ptr<MemoryManager> m_Manager{new MemoryManager()};
};

const std::vector<std::string> kDefaultNames = {"ALLOC_DEFAULT",  "ALLOC_TEMP_JOB",     "ALLOC_TEMP_BACKGROUND_JOB",
                                                "ALLOC_GFX",      "ALLOC_CACHEOBJECTS", "ALLOC_TYPETREE",
                                                "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
} // namespace

TEST_F(MemorySetupTest, TheDefaultSetUpRegistersTheInstancesInOverviewOrderOnce)
{
    void* bootstrapBlock = m_Manager->Allocate(500, 16, kMemDefault, 0, "", __LINE__);
    AllocatorInterface* fallback = m_Manager->GetFallbackAllocator();
    ASSERT_TRUE(fallback->Contains(bootstrapBlock));

    SetUp();
    const int32_t fallbackLive = fallback->GetAllocationCount();
    EXPECT_TRUE(m_Manager->IsInitialized());
    EXPECT_EQ(RegisteredNames(), kDefaultNames);
    AllocatorInterface* defaultAllocator = m_Manager->GetAllocator(kMemDefault);
    m_Manager->InitializeMainThread();
    EXPECT_EQ(RegisteredNames(), kDefaultNames);
    EXPECT_EQ(m_Manager->GetAllocator(kMemDefault), defaultAllocator);

    EXPECT_EQ(m_Manager->GetAllocator(kMemBootstrap), fallback);
    EXPECT_STREQ(m_Manager->GetAllocator(kMemBootstrap)->GetName(), "ALLOC_FALLBACK");
    m_Manager->Deallocate(bootstrapBlock, kMemDefault);
    EXPECT_EQ(fallback->GetAllocationCount(), fallbackLive - 1);
}

TEST_F(MemorySetupTest, LabelsAreBoundToTheirInstances)
{
    SetUp();
    struct Case
    {
        MemoryLabel label;
        const char* allocator;
        MemoryLabel threadSide;
    };
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT", kMemThread},
        {kMemString, "ALLOC_DEFAULT", kMemThread},
        {kMemThread, "ALLOC_DEFAULT_THREAD", kMemThread},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD", kMemTempJobAlloc},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB", kMemTempJobAlloc},
        {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_BACKGROUND_JOB", kMemTempBackgroundJobAlloc},
        {kMemTempOverflow, "ALLOC_DEFAULT", kMemThread},
        {kMemVertexData, "ALLOC_GFX", kMemGfxThread},
        {kMemTexture, "ALLOC_GFX", kMemGfxThread},
        {kMemGfxThread, "ALLOC_GFX_THREAD", kMemGfxThread},
        {kMemTextureCache, "ALLOC_CACHEOBJECTS", kMemTextureCache},
        {kMemSerialization, "ALLOC_CACHEOBJECTS", kMemSerialization},
        {kMemFile, "ALLOC_CACHEOBJECTS", kMemFile},
        {kMemTypeTree, "ALLOC_TYPETREE", kMemTypeTree},
        {kMemProfiler, "ALLOC_PROFILER", kMemProfiler},
        {kMemMemoryProfilerString, "ALLOC_PROFILER", kMemMemoryProfilerString},
        {kMemBootstrap, "ALLOC_FALLBACK", kMemThread},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(MemoryManager::GetMemoryLabelName(c.label));
        EXPECT_STREQ(m_Manager->GetAllocator(c.label)->GetName(), c.allocator);
        EXPECT_EQ(m_Manager->GetThreadSideLabel(c.label), c.threadSide);
    }
}

TEST_F(MemorySetupTest, VertexDataComesFromTheCallingThreadsGraphicsHeap)
{
    SetUp();
    ThreadSplitAllocator* gfx = Split(3);
    void* mainBlock = m_Manager->Allocate(1000, 16, kMemVertexData, 0, "", __LINE__);
    EXPECT_STREQ(gfx->GetMainHeap()->GetName(), "ALLOC_GFX_MAIN");
    EXPECT_TRUE(gfx->GetMainHeap()->Contains(mainBlock));
    void* workerBlock = nullptr;
    OnWorker([&] { workerBlock = m_Manager->Allocate(1000, 16, kMemVertexData, 0, "", __LINE__); });
    EXPECT_STREQ(gfx->GetThreadHeap()->GetName(), "ALLOC_GFX_THREAD");
    EXPECT_TRUE(gfx->GetThreadHeap()->Contains(workerBlock));
    m_Manager->Deallocate(workerBlock, kMemVertexData);
    m_Manager->Deallocate(mainBlock, kMemVertexData);
    EXPECT_EQ(gfx->GetAllocationCount(), 0);
}

// A thread's first request comes before its handle is noted: it is never
// taken for the main thread, not even while the stored main thread is 0, so
// it never takes the main heap's listed blocks.
TEST_F(MemorySetupTest, AThreadsFirstRequestNeverTakesTheMainHeapsListedBlocks)
{
    SetUp();
    ThreadSplitAllocator* defaultSplit = Split(0);
    void* kept = m_Manager->Allocate(1000, 16, kMemDefault, 0, "", __LINE__);
    void* listed = m_Manager->Allocate(1000, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_TRUE(defaultSplit->GetMainHeap()->Contains(listed));
    for (const pthread_t mainThread : {pthread_self(), pthread_t(0)})
    {
        SCOPED_TRACE(mainThread == 0 ? "no main thread stored" : "main thread stored");
        m_Manager->Deallocate(listed, kMemDefault);
        SetMainThreadID(mainThread);
        OnWorker([&] {
            void* block = m_Manager->Allocate(1000, 16, kMemDefault, 0, "", __LINE__);
            EXPECT_NE(block, listed);
            EXPECT_TRUE(defaultSplit->GetThreadHeap()->Contains(block));
            m_Manager->Deallocate(block, kMemDefault);
        });
        SetMainThreadID(pthread_self());
        // The block was waiting on the list all along: the main thread gets it back.
        EXPECT_EQ(m_Manager->Allocate(1000, 16, kMemDefault, 0, "", __LINE__), listed);
    }
    m_Manager->Deallocate(listed, kMemDefault);
    m_Manager->Deallocate(kept, kMemDefault);
    EXPECT_EQ(defaultSplit->GetMainHeap()->GetAllocationCount(), 0);
}

TEST_F(MemorySetupTest, AWorkersWrongLabelFreeReachesTheOwningSplitAllocator)
{
    SetUp();
    ThreadSplitAllocator* defaultSplit = Split(0);
    ThreadSplitAllocator* gfx = Split(3);
    void* block = m_Manager->Allocate(1000, 16, kMemVertexData, 0, "", __LINE__);
    ASSERT_TRUE(gfx->GetMainHeap()->Contains(block));
    OnWorker([&] { m_Manager->Deallocate(block, kMemDefault); });
    EXPECT_EQ(defaultSplit->GetDeferredCount(), 0u);
    EXPECT_EQ(gfx->GetDeferredCount(), 1u);
    EXPECT_EQ(gfx->GetMainHeap()->GetAllocationCount(), 1);
    m_Manager->FrameMaintenance(false);
    EXPECT_EQ(gfx->GetMainHeap()->GetAllocationCount(), 0);
}

TEST_F(MemorySetupTest, TheSystemAllocatorOptionReplacesTheHeaps)
{
    SetUp("systemallocator");
    const std::vector<std::string> names = {"ALLOC_DEFAULT",    "ALLOC_TEMP_JOB", "ALLOC_TEMP_BACKGROUND_JOB",
                                            "ALLOC_GAMEOBJECT", "ALLOC_GFX",      "ALLOC_PROFILER",
                                            "ALLOC_TEMP_THREAD"};
    EXPECT_EQ(RegisteredNames(), names);
    EXPECT_EQ(m_Manager->GetAllocatorByIndex(6), m_Manager->GetTLSAllocator());
    EXPECT_EQ(m_Manager->GetBucketAllocator(), nullptr);
    EXPECT_STREQ(m_Manager->GetAllocator(kMemBaseObject)->GetName(), "ALLOC_GAMEOBJECT");
    EXPECT_STREQ(m_Manager->GetAllocator(kMemGeometry)->GetName(), "ALLOC_GFX");
    EXPECT_EQ(m_Manager->GetThreadSideLabel(kMemVertexData), kMemVertexData);

    LogCapture log;
    m_Manager->ReportOutOfMemory(100, 16, kMemDefault, 1, "here");
    ASSERT_EQ(log.Count(), 1);
    const std::string report = log.Message(0);
    size_t position = report.find("Memory overview\n\n");
    ASSERT_NE(position, std::string::npos);
    for (const std::string& name : names)
    {
        const size_t found = report.find("[ " + name + " ]", position);
        ASSERT_NE(found, std::string::npos) << name;
        position = found;
    }
}

TEST_F(MemorySetupTest, TheDebugAllocatorOptionServesEveryLabel)
{
    SetUp("debugallocator");
    EXPECT_TRUE(m_Manager->IsSingleAllocatorMode());
    EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"ALLOC_DEBUG", "ALLOC_TEMP_THREAD"}));
    for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        ASSERT_STREQ(m_Manager->GetAllocator(static_cast<MemoryLabel>(label))->GetName(), "ALLOC_DEBUG") << label;
    AllocatorInterface* debug = m_Manager->GetAllocatorByIndex(0);
    for (MemoryLabel label : {kMemNewDelete, kMemTempAlloc, kMemVertexData})
    {
        void* block = m_Manager->Allocate(100, 16, label, 0, "", __LINE__);
        EXPECT_TRUE(debug->Contains(block)) << label;
        m_Manager->Deallocate(block, label);
    }
    EXPECT_EQ(debug->GetAllocationCount(), 0);
    EXPECT_EQ(TLSAllocator::GetThreadStack(), nullptr); // no stacks in this mode
}

TEST_F(MemorySetupTest, TheDebugOptionsValueChoosesTheGuardMode)
{
    struct Case
    {
        const char* value;
        int32_t mode;
    };
    const Case cases[] = {{"", 2}, {"0", 0}, {"1", 1}, {"2", 2}, {"x", 2}, {"10", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        m_Manager.reset(new MemoryManager());
        SetUp("debugallocator", c.value);
        EXPECT_EQ(static_cast<MappedPageAllocator*>(m_Manager->GetAllocatorByIndex(0))->GetGuardMode(), c.mode);
    }
}

TEST_F(MemorySetupTest, TempAllocatorSizesFollowTheThreadsStack)
{
    SetUp();
    EXPECT_EQ(m_Manager->GetTempAllocatorSize(), 1024u * 1024u);
    struct Case
    {
        uint64_t size;
        bool accepted;
    };
    const Case cases[] = {{1048575, false}, {1048576, true}, {2 * 1048576, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(m_Manager->SetTempAllocatorRequestedSize(c.size), c.accepted);
    }
    EXPECT_EQ(m_Manager->GetTempAllocatorSize(), 2u * 1048576u);
    OnWorker([&] { EXPECT_EQ(m_Manager->GetTempAllocatorSize(), 65536u); }, 65536);
    OnWorker([&] {
        EXPECT_EQ(m_Manager->GetTempAllocatorSize(), 0u);
        EXPECT_FALSE(m_Manager->SetTempAllocatorRequestedSize(1048576));
    });
}

TEST_F(MemorySetupTest, AThreadServesItsWholeStackBeforeTempOverflow)
{
    SetUp();
    constexpr size_t kStack = 256 * 1024;
    OnWorker(
        [&] {
            StackAllocator* stack = TLSAllocator::GetThreadStack();
            ASSERT_NE(stack, nullptr);
            EXPECT_EQ(stack->GetFallbackLabel(), kMemTempOverflow);
            std::vector<void*> blocks;
            for (int index = 0; index < 16; ++index)
            {
                blocks.push_back(m_Manager->Allocate(kStack / 16 - 16, 16, kMemTempAlloc, 0, "", __LINE__));
                EXPECT_TRUE(stack->OwnsAddress(blocks.back())) << index;
            }
            void* spill = m_Manager->Allocate(16, 16, kMemTempAlloc, 0, "", __LINE__);
            EXPECT_FALSE(stack->OwnsAddress(spill));
            EXPECT_TRUE(m_Manager->GetAllocator(kMemTempOverflow)->Contains(spill));
            m_Manager->Deallocate(spill, kMemTempAlloc);
            for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
                m_Manager->Deallocate(*it, kMemTempAlloc);
            EXPECT_TRUE(stack->IsEmpty());
        },
        kStack);
    EXPECT_EQ(m_Manager->GetTLSAllocator()->GetReservedBytes(), 1024u * 1024u); // the worker's stack went
}

// The inline push leaves size 0 to the full way: the block is still the
// stack's, one byte in the statistics, and pops as the top.
TEST_F(MemorySetupTest, ATempAllocBlockOfEverySmallSizeIsTheStacksOwn)
{
    SetUp();
    StackAllocator* stack = TLSAllocator::GetThreadStack();
    ASSERT_NE(stack, nullptr);
    struct Case
    {
        size_t size;
        size_t usedBytes;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {15, 15}, {16, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        void* below = m_Manager->Allocate(32, 16, kMemTempAlloc, 0, "", __LINE__);
        void* block = m_Manager->Allocate(c.size, 16, kMemTempAlloc, 0, "", __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(stack->OwnsAddress(block));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(stack->GetAllocationCount(), 2);
        EXPECT_EQ(stack->GetUsedBytes(), 32 + c.usedBytes);
        m_Manager->Deallocate(block, kMemTempAlloc);
        m_Manager->Deallocate(below, kMemTempAlloc);
        EXPECT_TRUE(stack->IsEmpty());
        EXPECT_EQ(stack->GetUsedBytes(), 0u);
        // The space came back: the next block starts where the first did.
        void* again = m_Manager->Allocate(32, 16, kMemTempAlloc, 0, "", __LINE__);
        EXPECT_EQ(again, below);
        m_Manager->Deallocate(again, kMemTempAlloc);
    }
}

TEST_F(MemorySetupTest, TotalsAddUpOverEveryAllocator)
{
    SetUp();
    void* blocks[] = {m_Manager->Allocate(100, 16, kMemDefault, 0, "", __LINE__),
                      m_Manager->Allocate(5000, 16, kMemTexture, 0, "", __LINE__),
                      m_Manager->Allocate(300, 16, kMemTempJobAlloc, 0, "", __LINE__)};
    const uint64_t allocated = m_Manager->GetTotalAllocatedMemory();
    const uint64_t reserved = m_Manager->GetTotalReservedMemory();
    EXPECT_GE(allocated, 100u + 5000u + 300u);
    EXPECT_EQ(m_Manager->GetTotalUnusedReservedMemory(), reserved - allocated);
    EXPECT_EQ(m_Manager->GetProfilerUsedMemory(), 0u);
    m_Manager->Deallocate(blocks[0], kMemDefault);
    m_Manager->Deallocate(blocks[1], kMemTexture);
    m_Manager->Deallocate(blocks[2], kMemTempJobAlloc);
    EXPECT_LT(m_Manager->GetTotalAllocatedMemory(), allocated);
}

TEST_F(MemorySetupTest, EightThreadsOnEveryLabelWithCrossThreadFrees)
{
    SetUp();
    const size_t bucketBefore = m_Manager->GetBucketAllocator()->GetUsedBytes();
    constexpr int kThreads = 8;
    std::mutex handOverMutex;
    std::vector<std::pair<void*, MemoryLabel>> handedOver;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&, thread] {
            m_Manager->SetUpThread(64 * 1024);
            for (int round = 0; round < 20; ++round)
            {
                for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
                {
                    const MemoryLabel memoryLabel = static_cast<MemoryLabel>(label);
                    const size_t size = 16 + static_cast<size_t>((label * 37 + round * 11 + thread) % 4000);
                    unsigned char* block =
                        static_cast<unsigned char*>(m_Manager->Allocate(size, 16, memoryLabel, 0, "", __LINE__));
                    if (block == nullptr)
                    {
                        ++failures;
                        continue;
                    }
                    std::memset(block, thread, size);
                    if (label != kMemTempAlloc && (label + round) % 3 == 0)
                    {
                        std::lock_guard<std::mutex> lock(handOverMutex);
                        handedOver.emplace_back(block, memoryLabel);
                    }
                    else
                    {
                        m_Manager->Deallocate(block, memoryLabel);
                    }
                }
                // Take over another thread's blocks and free them here.
                std::vector<std::pair<void*, MemoryLabel>> mine;
                {
                    std::lock_guard<std::mutex> lock(handOverMutex);
                    mine.swap(handedOver);
                }
                for (const auto& entry : mine)
                    m_Manager->Deallocate(entry.first, entry.second);
            }
            m_Manager->CleanUpThread();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& entry : handedOver)
        m_Manager->Deallocate(entry.first, entry.second);
    m_Manager->FrameMaintenance(false);
    EXPECT_EQ(failures.load(), 0);
    for (int index : {0, 3, 4, 5, 6})
        EXPECT_EQ(Split(index)->GetAllocationCount(), 0) << m_Manager->GetAllocatorName(index);
    // What stays are the deferred lists that the cross-thread frees created.
    EXPECT_LE(m_Manager->GetBucketAllocator()->GetUsedBytes(), bucketBefore + 5 * 80);
    EXPECT_EQ(m_Manager->GetAllocatorByIndex(1)->GetUsedBytes(), 0u);
    for (int index : {0, 3, 4, 5, 6})
        Split(index)->ThreadCleanup();
    EXPECT_EQ(m_Manager->GetBucketAllocator()->GetUsedBytes(), bucketBefore);
}

TEST_F(MemorySetupTest, TheMainThreadsCleanupTearsDownAndRebindsTheFallback)
{
    SetUp();
    void* block = m_Manager->Allocate(64, 16, kMemTempAlloc, 0, "", __LINE__);
    m_Manager->Deallocate(block, kMemTempAlloc);
    m_Manager->FrameMaintenance(true);
    m_Manager->CleanUpThread();
    EXPECT_FALSE(m_Manager->IsInitialized());
    EXPECT_TRUE(m_Manager->IsThreadSetupDone());
    EXPECT_EQ(m_Manager->GetAllocatorCount(), 0);
    EXPECT_EQ(m_Manager->GetTLSAllocator(), nullptr);
    EXPECT_EQ(TLSAllocator::GetThreadStack(), nullptr);
    for (MemoryLabel label : {kMemDefault, kMemTempAlloc, kMemVertexData, kMemBootstrap})
        EXPECT_EQ(m_Manager->GetAllocator(label), m_Manager->GetFallbackAllocator());
    void* late = m_Manager->Allocate(64, 16, kMemDefault, 0, "", __LINE__);
    EXPECT_TRUE(m_Manager->GetFallbackAllocator()->Contains(late));
    m_Manager->Deallocate(late, kMemDefault);
    m_Manager->InitializeMainThread(); // never repeated in one process
    EXPECT_EQ(m_Manager->GetAllocatorCount(), 0);
}

TEST_F(MemorySetupTest, EveryLabelHonoursEveryAcceptedAlignmentInEverySetUp)
{
    const char* const options[] = {nullptr, "systemallocator", "debugallocator"};
    const size_t sizes[] = {1, 24, 100, 7, 512, 33, 4000, 16};
#if defined(__SANITIZE_THREAD__)
    // One thread, and every call many times slower under the thread sanitizer:
    // the alignments at and beside each multiple of 16 stand for the rest.
    const std::vector<size_t> alignments = {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64};
#else
    std::vector<size_t> alignments;
    for (size_t align = 1; align <= 64; ++align)
        alignments.push_back(align);
#endif
    for (const char* option : options)
    {
        SCOPED_TRACE(option != nullptr ? option : "default");
        m_Manager.reset(new MemoryManager());
        SetUp(option);
        for (int label = 0; label < kBuiltinMemoryLabelCount; ++label)
        {
            for (const size_t align : alignments)
            {
                // The manager serves the next multiple of 16 at or above the request.
                const size_t served = ((align - 1) | 15) + 1;
                void* blocks[std::size(sizes)] = {};
                int misaligned = 0;
                for (size_t i = 0; i < std::size(sizes); ++i)
                {
                    blocks[i] = m_Manager->Allocate(sizes[i], align, static_cast<MemoryLabel>(label), 0, "",
                                                    __LINE__);
                    ASSERT_NE(blocks[i], nullptr) << "label " << label << " align " << align;
                    if (reinterpret_cast<uintptr_t>(blocks[i]) % served != 0)
                        ++misaligned;
                    std::memset(blocks[i], 0x5A, sizes[i]);
                }
                EXPECT_EQ(misaligned, 0) << "label " << label << " align " << align;
                // Last in, first out, as the temporary labels require.
                for (size_t i = std::size(sizes); i-- > 0;)
                    m_Manager->Deallocate(blocks[i], static_cast<MemoryLabel>(label));
            }
        }
    }
}

// Workers' default-label blocks over the bucket sizes, freed by other workers
// through the routed fast path: once the workers have stopped, the default
// instance's statistics are those of the blocks still held, and the thread
// heap's pools go back once every worker has left.
TEST_F(MemorySetupTest, WorkersFreeingEachOthersBlocksLeaveExactStatistics)
{
    SetUp();
    ThreadSplitAllocator* split = Split(0);
    const size_t usedBefore = split->GetUsedBytes();
    const int32_t countBefore = split->GetAllocationCount();
    const size_t threadReservedBefore = split->GetThreadHeap()->GetReservedBytes();
    constexpr int kWorkers = 4;
    constexpr int kBlocks = 400;
    std::vector<std::vector<void*>> blocks(kWorkers);
    auto runWorkers = [&](auto work) {
        std::vector<std::thread> threads;
        for (int worker = 0; worker < kWorkers; ++worker)
            threads.emplace_back([&, worker] { work(worker); });
        for (std::thread& thread : threads)
            thread.join();
    };
    // Each round the workers allocate, and free what the previous round's
    // neighbour allocated: the freed blocks wait on the freeing workers' lists.
    size_t peakSeen = 0;
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::vector<void*>> previous = blocks;
        runWorkers([&](int worker) {
            std::vector<void*> mine;
            for (int index = 0; index < kBlocks; ++index)
            {
                const size_t size = 129 + static_cast<size_t>((index * 997 + worker * 131 + round * 17) % 3968);
                mine.push_back(m_Manager->Allocate(size, 16, kMemDefault, 0, "", __LINE__));
            }
            for (void* block : previous[(worker + 1) % kWorkers])
                m_Manager->Deallocate(block, kMemDefault);
            blocks[worker] = mine;
        });
        size_t heldBytes = 0;
        int32_t heldCount = 0;
        for (const std::vector<void*>& held : blocks)
        {
            for (void* block : held)
            {
                ASSERT_NE(block, nullptr);
                heldBytes += split->GetPtrSize(block);
                ++heldCount;
            }
        }
        EXPECT_EQ(split->GetUsedBytes(), usedBefore + heldBytes) << "round " << round;
        EXPECT_EQ(split->GetAllocationCount(), countBefore + heldCount) << "round " << round;
        EXPECT_GE(split->GetPeakUsedBytes(), usedBefore + heldBytes) << "round " << round;
        EXPECT_GE(split->GetPeakUsedBytes(), peakSeen);
        peakSeen = split->GetPeakUsedBytes();
    }
    runWorkers([&](int worker) {
        for (void* block : blocks[worker])
            m_Manager->Deallocate(block, kMemDefault);
    });
    EXPECT_EQ(split->GetUsedBytes(), usedBefore);
    EXPECT_EQ(split->GetAllocationCount(), countBefore);
    EXPECT_EQ(split->GetThreadHeap()->GetReservedBytes(), threadReservedBefore);
    EXPECT_TRUE(split->CheckIntegrity());
}

TEST_F(MemorySetupTest, AWorkersFreeOfAMainHeapBlockWaitsForTheMainThreadOnEveryWay)
{
    SetUp();
    ThreadSplitAllocator* split = Split(0);
    DynamicHeapAllocator* mainHeap = split->GetMainHeap();
    // Sizes the worker's lists serve, the largest they serve, and one past them.
    for (size_t size : {size_t(1000), size_t(4096), size_t(5000)})
    {
        SCOPED_TRACE(size);
        const int32_t countBefore = mainHeap->GetAllocationCount();
        void* block = m_Manager->Allocate(size, 16, kMemDefault, 0, "", __LINE__);
        ASSERT_TRUE(mainHeap->Contains(block));
        // Twice on the worker, so that the second free takes the way of a thread already noted.
        void* warm = nullptr;
        OnWorker([&] {
            warm = m_Manager->Allocate(size, 16, kMemDefault, 0, "", __LINE__);
            m_Manager->Deallocate(warm, kMemDefault);
            m_Manager->Deallocate(block, kMemDefault);
        });
        EXPECT_EQ(split->GetDeferredCount(), 1u);
        EXPECT_EQ(mainHeap->GetAllocationCount(), countBefore + 1);
        m_Manager->FrameMaintenance(false);
        EXPECT_EQ(split->GetDeferredCount(), 0u);
        EXPECT_EQ(mainHeap->GetAllocationCount(), countBefore);
    }
}

TEST_F(MemorySetupTest, AWorkersBlocksTakenFromItsListsRaiseThePeakExactly)
{
    SetUp();
    DynamicHeapAllocator* threadHeap = Split(0)->GetThreadHeap();
    const size_t usedBefore = threadHeap->GetUsedBytes();
    const size_t peakBefore = threadHeap->GetPeakUsedBytes();
    constexpr int kBlocks = 10;
    size_t heldBytes = 0;
    size_t usedBetween = 0;
    OnWorker([&] {
        // The first request carves a batch for the worker's list: the rest
        // come from it without the heap's lock, twice.
        for (int round = 0; round < 2; ++round)
        {
            void* blocks[kBlocks];
            heldBytes = 0;
            for (void*& block : blocks)
            {
                block = m_Manager->Allocate(1000, 16, kMemDefault, 0, "", __LINE__);
                heldBytes += threadHeap->GetPtrSize(block);
            }
            for (void* block : blocks)
                m_Manager->Deallocate(block, kMemDefault);
        }
        usedBetween = threadHeap->GetUsedBytes();
    });
    EXPECT_EQ(usedBetween, usedBefore);
    const size_t expectedPeak = usedBefore + heldBytes > peakBefore ? usedBefore + heldBytes : peakBefore;
    EXPECT_EQ(threadHeap->GetPeakUsedBytes(), expectedPeak);
    EXPECT_EQ(threadHeap->GetUsedBytes(), usedBefore);
}
