#include "Runtime/Memory/BucketAllocator.h"

#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/Threading/LockFreeStack.h"

#include <cstring>
#include <mutex>
#include <new>

// Its own cache lines: one class's lock and counts move between the threads
// without taking a neighbouring class's with them.
struct alignas(64) BucketAllocator::Bucket
{
    LockFreeStack freeBlocks;
    // Blocks off the shared stack: in use, or held by threads. Changed
    // under countMutex; read without it by the statistics.
    std::atomic<int32_t> takenBlocks{0};
    std::atomic<int32_t> pageCount{0};
    // Never below takenBlocks less floorSum. Changed under countMutex.
    std::atomic<int32_t> peakUsedBlocks{0};
    std::atomic<int32_t> mayGrow{1};
    // The sum of the caching threads' floors of this class; under countMutex.
    int32_t floorSum = 0;
    // Blocks that threads' full arrays gave back, as pointers: the next empty
    // array takes them in one copy, and neither side touches their memory.
    // Under countMutex; null when its memory could not be had.
    void** transferBlocks = nullptr;
    int32_t transferCount = 0;
    int32_t blockSize = 0;
    int32_t roundedBlockSize = 0;
    // Serialises page cutting for this class, with the page-count test.
    Mutex growMutex;
    // Serialises changes of the shared counts, the peak and the floors.
    // Held for a copy of 512 bytes at most, and threads with the same pattern
    // of requests reach it together: taken after a brief spin.
    Mutex countMutex;
};

thread_local constinit BucketThreadCache t_BucketThreadCache{};

namespace
{
constexpr int32_t kCursorIndexMask = 0xFF;
constexpr size_t kPageMask = BucketAllocator::kPageSize - 1;
constexpr size_t kPageHeaderSize = 16;
constexpr int32_t kCachedClasses = BucketThreadCache::kClasses;
// No thread caches under it: serials start at 1 and count up.
constexpr uint64_t kNoFastSerial = ~uint64_t(0);
// Blocks a thread takes from the shared stack at once when its array is
// empty, and keeps when a full array gives the older half back.
constexpr int32_t kRefillCount = BucketThreadCache::kCacheLimit / 2;
// Pointers each class's transfer array holds.
constexpr int32_t kTransferCapacity = 8 * kRefillCount;

int32_t HighestBit(int32_t value)
{
    return 31 - __builtin_clz(static_cast<uint32_t>(value));
}

// A free block's first bytes hold its free-list link, which other threads
// may read while popping: they stay addressable, the rest is poisoned.
constexpr size_t kLinkSize = sizeof(LockFreeNode);

ORVIX_ALLOCATOR_INTERNAL void WritePageHeader(char* page, int32_t blockSize, uint32_t classIndex)
{
    *reinterpret_cast<int32_t*>(page) = blockSize;
    reinterpret_cast<uint32_t*>(page)[1] = classIndex;
}

void PoisonFreeBlock(void* block, size_t step)
{
    UnpoisonMemory(block, kLinkSize);
    PoisonMemory(static_cast<char*>(block) + kLinkSize, step - kLinkSize);
}

void ExposeBucketBlock(void* block, size_t size, size_t step)
{
    ExposeBlock(block, size < kLinkSize ? kLinkSize : size, step);
}


// Constant-initialised and never destroyed: threads may still leave after the
// statics are gone.
constinit std::mutex g_LiveMutex;
constinit BucketAllocator* g_LiveAllocators = nullptr;
std::atomic<uint64_t> g_NextSerial{1};

void EmptyThreadCache()
{
    BucketThreadCache& cache = t_BucketThreadCache;
    for (size_t index = 0; index < kCachedClasses; ++index)
    {
        cache.SetCount(index, 0);
        cache.SetFloor(index, 0);
        cache.ends[index] = cache.blocks[index] + BucketThreadCache::kCacheLimit;
    }
}

// Called once the cached blocks are back (or their allocator is gone).
void ForgetThreadCache()
{
    BucketThreadCache& cache = t_BucketThreadCache;
    cache.owner = nullptr;
    cache.ownerSerial = 0;
    cache.nextCache = nullptr;
    EmptyThreadCache();
}
} // namespace

// Its destructor gives the leaving thread's cached blocks back.
struct BucketThreadCacheReaper
{
    ~BucketThreadCacheReaper() { BucketAllocator::ReturnThreadCacheAtExit(); }
};

namespace
{
thread_local BucketThreadCacheReaper t_Reaper;
} // namespace

bool BucketAllocator::OwnsThreadCache() const
{
    return t_BucketThreadCache.ownerSerial == m_Serial;
}

// A thread caches for one allocator at a time, and takes up another only
// once it holds no block nor count of the first.
bool BucketAllocator::MayAdoptThreadCache() const
{
    if (t_BucketThreadCache.ownerSerial != 0 || t_BucketThreadCache.leaving)
        return false;
    if (!t_BucketThreadCache.exitHookSet)
    {
        t_BucketThreadCache.exitHookSet = true;
        // Referring to it sets up its destructor for this thread's exit.
        BucketThreadCacheReaper* volatile reaper = &t_Reaper;
        (void)reaper;
    }
    const_cast<BucketAllocator*>(this)->LinkCache();
    return true;
}

void BucketAllocator::LinkCache()
{
    // Its tops start out null: they point into the arrays before the serial
    // lets the fast paths near them.
    EmptyThreadCache();
    std::lock_guard<std::mutex> guard(g_LiveMutex);
    t_BucketThreadCache.owner = this;
    t_BucketThreadCache.nextCache = m_Caches;
    m_Caches = &t_BucketThreadCache;
    t_BucketThreadCache.ownerSerial = m_Serial;
}

void BucketAllocator::UnlinkCache()
{
    for (BucketThreadCache** link = &m_Caches; *link != nullptr; link = &(*link)->nextCache)
    {
        if (*link == &t_BucketThreadCache)
        {
            *link = t_BucketThreadCache.nextCache;
            break;
        }
    }
}

// Called with the live-list lock held.
void BucketAllocator::ReturnThreadCache()
{
    BucketThreadCache& cache = t_BucketThreadCache;
    for (int32_t index = 0; index < kCachedClasses && index < m_BucketCount; ++index)
    {
        Bucket& bucket = *m_Buckets[index];
        const int32_t count = cache.Count(static_cast<size_t>(index));
        PushCachedBlocks(bucket, cache.blocks[index], count);
        Mutex::BriefAutoLock lock(bucket.countMutex);
        // The bound falls by count less the floor: the peak still covers it.
        bucket.takenBlocks.store(bucket.takenBlocks.load(std::memory_order_relaxed) - count,
                                 std::memory_order_relaxed);
        bucket.floorSum -= cache.Floor(static_cast<size_t>(index));
        cache.SetFloor(static_cast<size_t>(index), 0);
        cache.SetCount(static_cast<size_t>(index), 0);
    }
    UnlinkCache();
    ForgetThreadCache();
}

void BucketAllocator::ReturnThreadCacheAtExit()
{
    t_BucketThreadCache.leaving = true;
    if (t_BucketThreadCache.ownerSerial == 0)
        return;
    std::lock_guard<std::mutex> guard(g_LiveMutex);
    for (BucketAllocator* live = g_LiveAllocators; live != nullptr; live = live->m_NextLive)
    {
        if (live->OwnsThreadCache())
        {
            live->ReturnThreadCache();
            return;
        }
    }
    ForgetThreadCache(); // its allocator is gone, and its memory with it
}

void BucketAllocator::ThreadCleanup()
{
    if (!OwnsThreadCache())
        return;
    std::lock_guard<std::mutex> guard(g_LiveMutex);
    ReturnThreadCache();
}

void BucketAllocator::FrameMaintenance(bool cleanup)
{
    (void)cleanup;
    ThreadCleanup();
}

// Links the blocks in their array order and pushes them as one run.
ORVIX_ALLOCATOR_INTERNAL void BucketAllocator::PushCachedBlocks(Bucket& bucket, void* const* blocks, int32_t count)
{
    if (count == 0)
        return;
    for (int32_t index = 0; index + 1 < count; ++index)
        static_cast<LockFreeNode*>(blocks[index])->StoreNext(static_cast<LockFreeNode*>(blocks[index + 1]));
    bucket.freeBlocks.PushList(static_cast<LockFreeNode*>(blocks[0]), static_cast<LockFreeNode*>(blocks[count - 1]));
}

// A block from the shared stack, cutting a page for the class when it is
// empty; null once no page can be had.
LockFreeNode* BucketAllocator::PopOrGrow(Bucket& bucket)
{
    for (;;)
    {
        if (LockFreeNode* node = bucket.freeBlocks.Pop())
            return node;
        {
            // Recursive: a refill calls this with the lock held.
            Mutex::BriefAutoLock lock(bucket.countMutex);
            if (bucket.transferCount != 0)
                return static_cast<LockFreeNode*>(bucket.transferBlocks[--bucket.transferCount]);
        }
        if (bucket.mayGrow.load(std::memory_order_relaxed) == 0)
            return nullptr;
        const int32_t pagesSeen = bucket.pageCount.load(std::memory_order_relaxed);
        Mutex::AutoLock lock(bucket.growMutex);
        // Another thread that found the stack empty at the same moment may
        // already have added the page.
        if (bucket.pageCount.load(std::memory_order_relaxed) == pagesSeen && !AddPage(bucket))
            return nullptr;
    }
}

// The calling thread's array is empty or at its floor. An empty array takes
// a run of blocks from the shared stack, its floor rising with them so that
// the bound stays. Then the floor falls to the count after this allocation,
// and further by the room left below the peak; the peak rises when there is
// none, to exactly the blocks in use if this thread is the only one caching.
void* BucketAllocator::AllocateThroughCache(int32_t index)
{
    BucketThreadCache& cache = t_BucketThreadCache;
    Bucket& bucket = *m_Buckets[index];
    int32_t count = cache.Count(static_cast<size_t>(index));
    int32_t refilled = 0;
    // Held across the refill too: the transfer array lives under it, and a
    // class that has to grow takes growMutex inside it, never the other way.
    Mutex::BriefAutoLock lock(bucket.countMutex);
    if (count == 0)
    {
        refilled = bucket.transferCount < kRefillCount ? bucket.transferCount : kRefillCount;
        if (refilled != 0)
        {
            bucket.transferCount -= refilled;
            std::memcpy(cache.blocks[index], bucket.transferBlocks + bucket.transferCount,
                        sizeof(void*) * static_cast<size_t>(refilled));
        }
        while (refilled < kRefillCount)
        {
            LockFreeNode* node = PopOrGrow(bucket);
            if (node == nullptr)
                break;
            cache.blocks[index][refilled++] = node;
        }
        if (refilled == 0)
            return nullptr;
        count = refilled;
    }
    const int32_t after = count - 1;
    {
        const int32_t taken = bucket.takenBlocks.load(std::memory_order_relaxed) + refilled;
        int32_t floor = cache.Floor(static_cast<size_t>(index)) + refilled;
        int32_t floorSum = bucket.floorSum + refilled;
        // Below here the count never was since the last look: the floor
        // follows it down.
        if (floor > after)
        {
            floorSum -= floor - after;
            floor = after;
        }
        const int32_t bound = taken - floorSum;
        const int32_t peak = bucket.peakUsedBlocks.load(std::memory_order_relaxed);
        if (bound > peak)
            bucket.peakUsedBlocks.store(bound, std::memory_order_relaxed);
        else
        {
            const int32_t room = peak - bound < floor ? peak - bound : floor;
            floor -= room;
            floorSum -= room;
        }
        cache.SetFloor(static_cast<size_t>(index), floor);
        bucket.floorSum = floorSum;
        bucket.takenBlocks.store(taken, std::memory_order_relaxed);
        cache.SetCount(static_cast<size_t>(index), after);
    }
    return cache.blocks[index][after];
}

// The calling thread's array is full: the older half goes to the shared
// stack, the newer half stays for this thread's next requests.
void BucketAllocator::FreeThroughCache(void* ptr, int32_t index)
{
    BucketThreadCache& cache = t_BucketThreadCache;
    Bucket& bucket = *m_Buckets[index];
    const size_t slot = static_cast<size_t>(index);
    int32_t count = cache.Count(slot);
    if (count >= BucketThreadCache::kCacheLimit)
    {
        const int32_t given = count - kRefillCount;
        Mutex::BriefAutoLock lock(bucket.countMutex);
        if (bucket.transferBlocks != nullptr && bucket.transferCount + given <= kTransferCapacity)
        {
            std::memcpy(bucket.transferBlocks + bucket.transferCount, cache.blocks[index],
                        sizeof(void*) * static_cast<size_t>(given));
            bucket.transferCount += given;
        }
        else
            PushCachedBlocks(bucket, cache.blocks[index], given);
        std::memmove(cache.blocks[index], cache.blocks[index] + given, sizeof(void*) * static_cast<size_t>(kRefillCount));
        count = kRefillCount;
        bucket.takenBlocks.store(bucket.takenBlocks.load(std::memory_order_relaxed) - given,
                                 std::memory_order_relaxed);
        // Taken and count fall together; a floor above the new count comes
        // down to it, which lowers the bound by what the count was above it.
        if (cache.Floor(slot) > count)
        {
            bucket.floorSum -= cache.Floor(slot) - count;
            cache.SetFloor(slot, count);
        }
        cache.SetCount(slot, count);
    }
    PoisonCachedBlock(ptr, index);
    cache.blocks[index][count] = ptr;
    cache.SetCount(slot, count + 1);
}

// A thread that caches for another allocator counts straight into the shared totals.
void BucketAllocator::CountAllocatedShared(Bucket& bucket)
{
    Mutex::BriefAutoLock lock(bucket.countMutex);
    const int32_t taken = bucket.takenBlocks.load(std::memory_order_relaxed) + 1;
    bucket.takenBlocks.store(taken, std::memory_order_relaxed);
    if (taken - bucket.floorSum > bucket.peakUsedBlocks.load(std::memory_order_relaxed))
        bucket.peakUsedBlocks.store(taken - bucket.floorSum, std::memory_order_relaxed);
}

void BucketAllocator::CountFreedShared(Bucket& bucket)
{
    Mutex::BriefAutoLock lock(bucket.countMutex);
    bucket.takenBlocks.store(bucket.takenBlocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

void BucketAllocator::ExposeCachedBlock(void* block, size_t size, int32_t index) const
{
    ExposeBucketBlock(block, size, static_cast<size_t>(m_Buckets[index]->roundedBlockSize));
}

void BucketAllocator::PoisonCachedBlock(void* ptr, int32_t index) const
{
    PoisonFreeBlock(ptr, static_cast<size_t>(m_Buckets[index]->roundedBlockSize));
}

BucketAllocator::BucketAllocator(const char* name, int32_t granularity, int32_t classCount, int32_t largeBlockSize,
                                 int32_t maxLargeBlocks, MemoryManager* manager)
    : AllocatorInterface(name), m_FreeRoute{nullptr, 0, kNoFastSerial, this},
      m_Serial(g_NextSerial.fetch_add(1, std::memory_order_relaxed)), m_Granularity(granularity), m_Shift(HighestBit(granularity)),
      m_LargestSize(granularity * classCount), m_LargeBlockSize(largeBlockSize), m_LargeBlocks(nullptr),
      m_LargeBlockCount(0), m_PageCursor(0), m_MaxLargeBlocks(maxLargeBlocks), m_Buckets(nullptr), m_BucketCount(0),
      m_Manager(manager != nullptr ? manager : &GetMemoryManager()), m_NextLive(nullptr), m_Caches(nullptr)
{
    {
        std::lock_guard<std::mutex> guard(g_LiveMutex);
        m_NextLive = g_LiveAllocators;
        g_LiveAllocators = this;
    }
    m_Buckets = static_cast<Bucket**>(m_Manager->Allocate(sizeof(Bucket*) * static_cast<size_t>(classCount), 16,
                                                          kMemDynamicArray, kAllocateOptionNone, "", __LINE__));
    if (m_Buckets != nullptr)
    {
        for (int32_t index = 0; index < classCount; ++index)
        {
            void* memory = m_Manager->Allocate(sizeof(Bucket), alignof(Bucket), kMemDefault, kAllocateOptionNone, "", __LINE__);
            if (memory == nullptr)
                break;
            Bucket* bucket = new (memory) Bucket();
            bucket->transferBlocks = static_cast<void**>(m_Manager->Allocate(
                sizeof(void*) * kTransferCapacity, 16, kMemDefault, kAllocateMayFail, "", __LINE__));
            bucket->blockSize = granularity * (index + 1);
            bucket->roundedBlockSize = static_cast<int32_t>(RoundUpToMultiple(static_cast<size_t>(bucket->blockSize), 16));
            m_Buckets[index] = bucket;
            m_BucketCount = index + 1;
        }
    }
    // A missing class record serves nothing: requests of its size are refused.
    if (m_BucketCount < classCount)
        m_LargestSize = granularity * m_BucketCount;
    if (m_Shift == kFastShift && m_BucketCount >= kCachedClasses)
        m_FreeRoute.fastSerial = m_Serial;

    if (maxLargeBlocks > 0)
        m_LargeBlocks =
            static_cast<LargeBlock*>(m_Manager->Allocate(sizeof(LargeBlock) * static_cast<size_t>(maxLargeBlocks), 16,
                                                         kMemDefault, kAllocateOptionNone, "", __LINE__));
    bool haveBlock = false;
    if (m_LargeBlocks != nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        haveBlock = TakeLargeBlock();
    }
    if (!haveBlock)
    {
        for (int32_t index = 0; index < m_BucketCount; ++index)
            m_Buckets[index]->mayGrow.store(0, std::memory_order_relaxed);
    }
}

BucketAllocator::~BucketAllocator()
{
    {
        std::lock_guard<std::mutex> guard(g_LiveMutex);
        for (BucketAllocator** link = &g_LiveAllocators; *link != nullptr; link = &(*link)->m_NextLive)
        {
            if (*link == this)
            {
                *link = m_NextLive;
                break;
            }
        }
        // Threads still caching for this allocator keep a stale serial: no
        // later allocator takes their blocks or counts.
        if (OwnsThreadCache())
            ForgetThreadCache();
        m_Caches = nullptr;
    }
    for (int32_t index = 0; index < m_BucketCount; ++index)
    {
        if (m_Buckets[index]->transferBlocks != nullptr)
            m_Manager->Deallocate(m_Buckets[index]->transferBlocks, kMemDefault);
        m_Buckets[index]->~Bucket();
        m_Manager->Deallocate(m_Buckets[index], kMemDefault);
    }
    const int32_t blockCount = m_LargeBlockCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < blockCount; ++index)
    {
        UnpoisonMemory(m_LargeBlocks[index].begin, static_cast<size_t>(m_LargeBlockSize));
        SystemMemoryFree(m_LargeBlocks[index].begin);
    }
    m_Manager->Deallocate(m_LargeBlocks, kMemDefault);
    m_Manager->Deallocate(m_Buckets, kMemDynamicArray);
}

// Called with m_Mutex held.
bool BucketAllocator::TakeLargeBlock()
{
    const int32_t count = m_LargeBlockCount.load(std::memory_order_relaxed);
    if (count >= m_MaxLargeBlocks || count > kCursorIndexMask)
        return false;
    char* begin = static_cast<char*>(SystemMemoryAllocate(static_cast<size_t>(m_LargeBlockSize)));
    if (begin == nullptr)
        return false;
    PoisonMemory(begin, static_cast<size_t>(m_LargeBlockSize));
    LargeBlock& block = m_LargeBlocks[count];
    block.begin = begin;
    block.end = begin + m_LargeBlockSize;
    block.aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + kPageMask) & ~uintptr_t(kPageMask));
    if (count == 0)
    {
        m_FreeRoute.firstBlockBegin = block.begin;
        m_FreeRoute.firstBlockBytes = static_cast<uintptr_t>(block.end - block.begin);
    }
    m_LargeBlockCount.store(count + 1, std::memory_order_release);
    // A fresh block is cut from its second page on: its first and last pages
    // of aligned space may reach outside it.
    m_PageCursor.store(static_cast<int32_t>(kPageSize) | count, std::memory_order_release);
    return true;
}

BucketAllocator::Bucket* BucketAllocator::BucketFor(size_t size) const
{
    const size_t index = size == 0 ? 0 : (size - 1) >> m_Shift;
    return m_Buckets[index];
}

void* BucketAllocator::Allocate(size_t size, size_t align)
{
    if (size > static_cast<size_t>(m_LargestSize) || align > 16)
        return nullptr;
    const int32_t index = size == 0 ? 0 : static_cast<int32_t>((size - 1) >> m_Shift);
    Bucket& bucket = *m_Buckets[index];
    if (index < kCachedClasses && (OwnsThreadCache() || MayAdoptThreadCache()))
    {
        BucketThreadCache& cache = t_BucketThreadCache;
        const size_t slot = static_cast<size_t>(index);
        const int32_t count = cache.Count(slot);
        void* block = nullptr;
        if (count > cache.Floor(slot))
        {
            block = cache.blocks[index][count - 1];
            cache.SetCount(slot, count - 1);
        }
        else
            block = AllocateThroughCache(index);
        if (block != nullptr)
            ExposeBucketBlock(block, size, static_cast<size_t>(bucket.roundedBlockSize));
        return block;
    }
    LockFreeNode* node = PopOrGrow(bucket);
    if (node == nullptr)
        return nullptr;
    CountAllocatedShared(bucket);
    ExposeBucketBlock(node, size, static_cast<size_t>(bucket.roundedBlockSize));
    return node;
}

bool BucketAllocator::AddPage(Bucket& bucket)
{
    for (;;)
    {
        const int32_t cursor = m_PageCursor.fetch_add(static_cast<int32_t>(kPageSize), std::memory_order_acq_rel);
        const int32_t next = cursor + static_cast<int32_t>(kPageSize);
        if (m_LargeBlockSize > next)
        {
            const LargeBlock& block = m_LargeBlocks[cursor & kCursorIndexMask];
            char* page = block.aligned + (cursor & ~kCursorIndexMask);
            bucket.pageCount.fetch_add(1, std::memory_order_relaxed);
            const int32_t classIndex = (bucket.blockSize - 1) >> m_Shift;
            WritePageHeader(page, bucket.blockSize,
                            static_cast<uint32_t>(classIndex < kCachedClasses ? classIndex : kCachedClasses));
            const size_t step = static_cast<size_t>(bucket.roundedBlockSize);
            const size_t blockCount = (kPageSize - kPageHeaderSize) / step;
            char* first = page + kPageHeaderSize;
            for (size_t index = 0; index < blockCount; ++index)
                UnpoisonMemory(first + index * step, kLinkSize);
            for (size_t index = 0; index + 1 < blockCount; ++index)
                reinterpret_cast<LockFreeNode*>(first + index * step)
                    ->StoreNext(reinterpret_cast<LockFreeNode*>(first + (index + 1) * step));
            bucket.freeBlocks.PushList(reinterpret_cast<LockFreeNode*>(first),
                                       reinterpret_cast<LockFreeNode*>(first + (blockCount - 1) * step));
            return true;
        }

        Mutex::AutoLock lock(m_Mutex);
        const int32_t current = m_PageCursor.load(std::memory_order_acquire);
        if ((current & kCursorIndexMask) != (cursor & kCursorIndexMask))
            continue; // another thread moved on to a new block: try it
        if (TakeLargeBlock())
            continue;
        int32_t expected = 1;
        bucket.mayGrow.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
        return false;
    }
}

void BucketAllocator::Deallocate(void* ptr)
{
    const int32_t blockSize = PageBlockSize(ptr);
    const int32_t index = (blockSize - 1) >> m_Shift;
    Bucket& bucket = *m_Buckets[index];
    if (index < kCachedClasses && (OwnsThreadCache() || MayAdoptThreadCache()))
    {
        FreeThroughCache(ptr, index);
        return;
    }
    PoisonFreeBlock(ptr, static_cast<size_t>(bucket.roundedBlockSize));
    CountFreedShared(bucket);
    bucket.freeBlocks.Push(static_cast<LockFreeNode*>(ptr));
}

bool BucketAllocator::Contains(const void* ptr)
{
    const int32_t count = m_LargeBlockCount.load(std::memory_order_acquire);
    const char* address = static_cast<const char*>(ptr);
    for (int32_t index = 0; index < count; ++index)
    {
        if (address >= m_LargeBlocks[index].begin && address < m_LargeBlocks[index].end)
            return true;
    }
    return false;
}

bool BucketAllocator::ContainsInLaterBlocks(const char* address) const
{
    const int32_t count = m_LargeBlockCount.load(std::memory_order_acquire);
    for (int32_t index = 1; index < count; ++index)
    {
        if (address >= m_LargeBlocks[index].begin && address < m_LargeBlocks[index].end)
            return true;
    }
    return false;
}

bool BucketAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr || !Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

size_t BucketAllocator::GetPtrSize(const void* ptr)
{
    if (!Contains(ptr))
        return 0;
    return static_cast<size_t>(PageBlockSize(ptr));
}

void* BucketAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    const size_t blockSize = static_cast<size_t>(PageBlockSize(ptr));
    if (blockSize >= size && align <= 16)
    {
        ExposeBucketBlock(ptr, size, static_cast<size_t>(BucketFor(blockSize)->roundedBlockSize));
        return ptr;
    }
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    // The old request's size is not kept: the whole class size is copied.
    UnpoisonMemory(ptr, blockSize < size ? blockSize : size);
    std::memcpy(moved, ptr, blockSize < size ? blockSize : size);
    Deallocate(ptr);
    return moved;
}

size_t BucketAllocator::GetUsedBytes() const
{
    std::lock_guard<std::mutex> guard(g_LiveMutex);
    int64_t used = 0;
    for (int32_t index = 0; index < m_BucketCount; ++index)
    {
        int64_t blocks = m_Buckets[index]->takenBlocks.load(std::memory_order_relaxed);
        if (index < kCachedClasses)
        {
            for (const BucketThreadCache* cache = m_Caches; cache != nullptr; cache = cache->nextCache)
                blocks -= cache->Count(static_cast<size_t>(index));
        }
        used += static_cast<int64_t>(m_Buckets[index]->blockSize) * blocks;
    }
    return used > 0 ? static_cast<size_t>(used) : 0;
}

size_t BucketAllocator::GetPeakUsedBytes() const
{
    size_t peak = 0;
    for (int32_t index = 0; index < m_BucketCount; ++index)
        peak += static_cast<size_t>(m_Buckets[index]->blockSize) *
                static_cast<size_t>(m_Buckets[index]->peakUsedBlocks.load(std::memory_order_relaxed));
    return peak;
}

size_t BucketAllocator::GetReservedBytes() const
{
    return static_cast<size_t>(m_LargeBlockSize) *
           static_cast<size_t>(m_LargeBlockCount.load(std::memory_order_acquire));
}
