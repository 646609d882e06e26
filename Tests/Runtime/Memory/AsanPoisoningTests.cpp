#include "Runtime/Memory/AsanPoisoning.h"

#include <gtest/gtest.h>

// Only a sanitizer build can see engine memory: elsewhere these tests do not exist.
#if defined(ORVIX_ASAN_POISONING)

#include <pthread.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Memory/BucketAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Memory/MappedPageAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/SystemAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadSplitAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
constexpr uint32_t kPoolSize = 1024 * 1024;

struct AllocatorCase
{
    std::string name;
    size_t size;
    // Whether the bytes just before the block are the allocator's own header.
    bool headerBefore;
    std::function<void*(size_t)> allocate;
    std::function<void(void*)> release;
};

// One instance of every kind of allocator a label can be served by.
class EveryAllocator
{
public:
    EveryAllocator()
        : m_Bucket("ALLOC_BUCKET", 16, 8, 4 * 1024 * 1024, 1, &m_Manager), m_Heap(kPoolSize, 0, true, "ALLOC_DEFAULT"),
          m_Main(kPoolSize, 0, false, "ALLOC_DEFAULT_MAIN"), m_Thread(kPoolSize, 0, true, "ALLOC_DEFAULT_THREAD"),
          m_Split("ALLOC_GFX", &m_Bucket, &m_Main, &m_Thread, &m_Manager),
          m_Linear(kPoolSize, 4, "ALLOC_TEMP_JOB", &m_Manager),
          m_Stack(64 * 1024, kMemTempOverflow, "ALLOC_TEMP_THREAD", &m_Manager), m_Tls("ALLOC_TEMP_THREAD", &m_Manager),
          m_Pool(kMemPoolAlloc, "mempoolalloc", 40, 4096, 16), m_Mapped("ALLOC_DEBUG"), m_System("ALLOC_DEFAULT")
    {
        SetMainThreadID(pthread_self());
        void* memory = m_Manager.Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
        m_Tls.ThreadInitialize(new (memory) StackAllocator(64 * 1024, kMemTempOverflow, "ALLOC_TEMP_THREAD", &m_Manager));
    }
    ~EveryAllocator()
    {
        m_Tls.ThreadCleanup();
        m_Split.FrameMaintenance(true);
        SetMainThreadID(0);
    }

    std::vector<AllocatorCase> Cases()
    {
        return {
            {"bucket", 24, false, [this](size_t n) { return m_Bucket.Allocate(n, 16); },
             [this](void* p) { m_Bucket.Deallocate(p); }},
            {"dynamic heap", 24, true, [this](size_t n) { return m_Heap.Allocate(n, 16); },
             [this](void* p) { m_Heap.Deallocate(p); }},
            {"dynamic heap, large block", 300 * 1024 + 5, true, [this](size_t n) { return m_Heap.Allocate(n, 16); },
             [this](void* p) { m_Heap.Deallocate(p); }},
            {"split, bucket side", 24, false, [this](size_t n) { return m_Split.Allocate(n, 16); },
             [this](void* p) { m_Split.Deallocate(p); }},
            {"split, main heap", 600, true, [this](size_t n) { return m_Split.Allocate(n, 16); },
             [this](void* p) { m_Split.Deallocate(p); }},
            {"thread-safe linear", 24, true, [this](size_t n) { return m_Linear.Allocate(n, 16); },
             [this](void* p) { m_Linear.Deallocate(p); }},
            {"stack", 24, true, [this](size_t n) { return m_Stack.Allocate(n, 16); },
             [this](void* p) { m_Stack.Deallocate(p); }},
            {"TLS", 24, true, [this](size_t n) { return m_Tls.Allocate(n, 16); },
             [this](void* p) { m_Tls.Deallocate(p); }},
            {"fixed-block pool", 24, false, [this](size_t n) { return m_Pool.Allocate(n); },
             [this](void* p) { m_Pool.Deallocate(p); }},
            {"mapped page", 24, true, [this](size_t n) { return m_Mapped.Allocate(n, 16); },
             [this](void* p) { m_Mapped.Deallocate(p); }},
            {"system", 24, true, [this](size_t n) { return m_System.Allocate(n, 16); },
             [this](void* p) { m_System.Deallocate(p); }},
        };
    }

private:
    MemoryManager m_Manager;
    BucketAllocator m_Bucket;
    DynamicHeapAllocator m_Heap;
    DynamicHeapAllocator m_Main;
    DynamicHeapAllocator m_Thread;
    ThreadSplitAllocator m_Split;
    ThreadsafeLinearAllocator m_Linear;
    StackAllocator m_Stack;
    TLSAllocator m_Tls;
    FixedBlockPool m_Pool;
    MappedPageAllocator m_Mapped;
    SystemAllocator m_System;
};

char Read(const void* block, ptrdiff_t offset)
{
    return static_cast<const volatile char*>(block)[offset];
}

enum class Reading
{
    kPastTheEnd,   // the byte after the requested size
    kAfterFree,    // the last byte, once freed: a bucket block keeps its first bytes for its free-list link
    kBeforeBlock,  // the byte before the block, where a header sits
};

// For every allocator: one block, one reading that AddressSanitizer must report.
void ExpectReadingReported(Reading reading)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EveryAllocator allocators;
    for (const AllocatorCase& c : allocators.Cases())
    {
        if (reading == Reading::kBeforeBlock && !c.headerBefore)
            continue;
        SCOPED_TRACE(c.name);
        char* block = static_cast<char*>(c.allocate(c.size));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.size; ++i)
            block[i] = static_cast<char>(i);
        const ptrdiff_t size = static_cast<ptrdiff_t>(c.size);
        if (reading == Reading::kAfterFree)
            c.release(block);
        const ptrdiff_t offset = reading == Reading::kPastTheEnd ? size : reading == Reading::kAfterFree ? size - 1 : -1;
        EXPECT_DEATH(Read(block, offset), "AddressSanitizer");
        if (reading != Reading::kAfterFree)
            c.release(block);
    }
}
} // namespace

TEST(AsanPoisoningDeathTest, EveryRequestedByteIsUsableAndNoneBeyond)
{
    ExpectReadingReported(Reading::kPastTheEnd);
}

TEST(AsanPoisoningDeathTest, AFreedBlockIsReported)
{
    ExpectReadingReported(Reading::kAfterFree);
}

TEST(AsanPoisoningDeathTest, TheHeaderBeforeABlockIsNotTheCallers)
{
    ExpectReadingReported(Reading::kBeforeBlock);
}

TEST(AsanPoisoning, ReallocatedBlocksAreUsableForTheirNewSize)
{
    MemoryManager manager;
    for (size_t size : {24u, 200u, 5000u})
    {
        char* block = static_cast<char*>(manager.Allocate(size, 16, kMemDefault, 0, "", __LINE__));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < size; ++i)
            block[i] = static_cast<char>(i);
        block = static_cast<char*>(manager.Reallocate(block, size * 3, 16, kMemDefault, 0, "", __LINE__));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(block[i], static_cast<char>(i)) << size;
        for (size_t i = size; i < size * 3; ++i)
            block[i] = 1;
        manager.Deallocate(block, kMemDefault);
    }
}

#endif
