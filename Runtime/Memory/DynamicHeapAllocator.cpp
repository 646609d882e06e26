#include "Runtime/Memory/DynamicHeapAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/Memory/Tlsf.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/SleepSeconds.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

struct DynamicHeapAllocator::LargeAllocation
{
    LargeAllocation* next;
    void* rawBlock;
    void* block;
    uint64_t rawSize;
    uint64_t size;
};

namespace
{
constexpr size_t kMaximumSize = ~size_t(0);
constexpr int kLargeAllocationAttempts = 5;
constexpr double kProbeSleepSeconds = 0.05;

// Takes the heap's lock only when the heap was made with locking.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~ConditionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

bool RoundUp(size_t value, size_t align, size_t& rounded)
{
    if (value > kMaximumSize - (align - 1))
        return false;
    rounded = RoundUpToMultiple(value, align);
    return true;
}

// Rounds to the width of the segregated-fit class, so that a block of exactly
// this size fits its class and freed blocks are reused exactly.
bool RoundToClassWidth(size_t size, size_t align, size_t& rounded)
{
    if (!RoundUp(size, align, rounded))
        return false;
    if (rounded > 32)
    {
        const int highest = 63 - __builtin_clzll(rounded / 32);
        return RoundUp(rounded, size_t(1) << highest, rounded);
    }
    return true;
}

void ReportSizeOverflow()
{
    LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogModeError | kLogModeSevere, 0, 0, 0);
}

void* SystemAllocate(size_t size)
{
    return SystemMemoryAllocate(size);
}

void SystemFree(void* ptr)
{
    SystemMemoryFree(ptr);
}

void IgnoreBlock(void*, size_t, int, void*) {}

constexpr int kThreadListClasses = 64 + 32 + 32 + 1;

// One per thread, for the one locking heap the thread keeps freed blocks for.
// Trivial, so that the paths reach it without a per-access guard.
struct HeapThreadLists
{
    static constexpr uint32_t kBlocksPerClass = 32;
    static constexpr size_t kMaximumBytes = 512 * 1024;

    // 0 while the thread keeps lists for no heap.
    uint64_t ownerSerial;
    bool exitHookSet;
    // Set once the thread's exit hook has run: later frees skip the lists.
    bool leaving;
    size_t bytes;
    void* heads[kThreadListClasses];
    uint32_t counts[kThreadListClasses];
};
constinit thread_local HeapThreadLists t_HeapLists{};

// Constant-initialised and never destroyed: threads may leave after the statics are gone.
constinit std::mutex g_LiveHeapsMutex;
constinit DynamicHeapAllocator* g_LiveHeaps = nullptr;
std::atomic<uint64_t> g_NextHeapSerial{1};

void ForgetThreadLists()
{
    HeapThreadLists& lists = t_HeapLists;
    lists.ownerSerial = 0;
    lists.bytes = 0;
    for (int sizeClass = 0; sizeClass < kThreadListClasses; ++sizeClass)
    {
        lists.heads[sizeClass] = nullptr;
        lists.counts[sizeClass] = 0;
    }
}

// The header of a large block sits in bytes poisoned to callers.
ORVIX_ALLOCATOR_INTERNAL uint64_t ReadLargeHeader(const void* block)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const unsigned char*>(block) - 8);
}
} // namespace

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolSize, size_t splitLimit, bool useLocking, const char* name)
    : AllocatorInterface(name), m_SplitLimit(splitLimit), m_UseLocking(useLocking), m_PoolSize(poolSize),
      m_LargeAllocations(nullptr), m_SystemAllocate(SystemAllocate), m_SystemFree(SystemFree), m_FreeLists(nullptr),
      m_Serial(g_NextHeapSerial.fetch_add(1, std::memory_order_relaxed)), m_NextLive(nullptr)
{
    static_assert(FreeLists::kClassCount == kThreadListClasses, "one set of size classes for both kinds of list");
    if (m_UseLocking)
    {
        std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
        m_NextLive = g_LiveHeaps;
        g_LiveHeaps = this;
    }
}

// Its destructor gives the leaving thread's listed blocks back.
struct HeapThreadListsReaper
{
    ~HeapThreadListsReaper() { DynamicHeapAllocator::ReturnThreadListsAtExit(); }
};

namespace
{
thread_local HeapThreadListsReaper t_HeapListsReaper;
} // namespace

void DynamicHeapAllocator::ReturnThreadListsAtExit()
{
    t_HeapLists.leaving = true;
    if (t_HeapLists.ownerSerial == 0)
        return;
    std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
    for (DynamicHeapAllocator* live = g_LiveHeaps; live != nullptr; live = live->m_NextLive)
    {
        if (live->m_Serial == t_HeapLists.ownerSerial)
        {
            live->ReturnThreadLists();
            return;
        }
    }
    ForgetThreadLists(); // the heap is gone, and its pools with it
}

void DynamicHeapAllocator::ThreadCleanup()
{
    if (m_UseLocking && t_HeapLists.ownerSerial == m_Serial)
        ReturnThreadLists();
}

void DynamicHeapAllocator::FrameMaintenance(bool)
{
    ThreadCleanup();
}

void DynamicHeapAllocator::ReturnThreadLists()
{
    Mutex::AutoLock lock(m_Mutex);
    for (int sizeClass = 0; sizeClass < kThreadListClasses; ++sizeClass)
    {
        void* block = t_HeapLists.heads[sizeClass];
        while (block != nullptr)
        {
            void* next = ListedNext(block);
            PoolList* list = &m_SmallPools;
            HeapPool* pool = FindPoolIn(m_SmallPools, block);
            if (pool == nullptr)
            {
                list = &m_LargePools;
                pool = FindPoolIn(m_LargePools, block);
            }
            --pool->liveBlocks;
            tlsf_free(pool->control, block);
            if (pool->liveBlocks == 0)
                ReleasePool(*list, pool);
            block = next;
        }
    }
    ForgetThreadLists();
}

// Acquire loads keep the second read of the count after the bounds, and the
// writer's release stores keep its odd count before them.
bool DynamicHeapAllocator::InPoolSlots(const void* ptr) const
{
    for (const PoolSlot& slot : m_PoolSlots)
    {
        const uint32_t before = slot.version.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        const char* begin = slot.begin.load(std::memory_order_acquire);
        const char* end = slot.end.load(std::memory_order_acquire);
        if (slot.version.load(std::memory_order_relaxed) != before)
            continue;
        if (ptr >= begin && ptr < end)
            return true;
    }
    return false;
}

// Called with the lock held. A pool without a free slot is only found under the lock.
void DynamicHeapAllocator::WritePoolSlot(const HeapPool* pool, bool added)
{
    const char* begin = static_cast<const char*>(pool->memory);
    for (PoolSlot& slot : m_PoolSlots)
    {
        const char* current = slot.begin.load(std::memory_order_relaxed);
        if (added ? current != nullptr : current != begin)
            continue;
        const uint32_t version = slot.version.load(std::memory_order_relaxed);
        slot.version.store(version + 1, std::memory_order_relaxed);
        slot.begin.store(added ? begin : nullptr, std::memory_order_release);
        slot.end.store(added ? begin + pool->size : nullptr, std::memory_order_release);
        slot.version.store(version + 2, std::memory_order_release);
        return;
    }
}

void* DynamicHeapAllocator::AllocateFromThreadLists(size_t size, size_t align)
{
    HeapThreadLists& lists = t_HeapLists;
    if (lists.ownerSerial != m_Serial || align > 16)
        return nullptr;
    size_t roundedSize;
    if (!RoundToClassWidth(size, align == 0 ? 1 : align, roundedSize))
        return nullptr;
    const int sizeClass = FreeLists::ClassOf(roundedSize);
    if (sizeClass < 0 || lists.counts[sizeClass] == 0)
        return nullptr;
    void* block = lists.heads[sizeClass];
    lists.heads[sizeClass] = ListedNext(block);
    --lists.counts[sizeClass];
    lists.bytes -= roundedSize;
    RegisterAllocationShared(roundedSize);
    ExposeBlock(block, size, roundedSize);
    return block;
}

// The block stays live to its pool while it waits, so the pool stays too.
bool DynamicHeapAllocator::FreeToThreadLists(void* ptr)
{
    HeapThreadLists& lists = t_HeapLists;
    if (lists.ownerSerial != m_Serial)
    {
        if (lists.ownerSerial != 0 || lists.leaving)
            return false;
        if (!lists.exitHookSet)
        {
            lists.exitHookSet = true;
            // Referring to it sets up its destructor for this thread's exit.
            HeapThreadListsReaper* volatile reaper = &t_HeapListsReaper;
            (void)reaper;
        }
        lists.ownerSerial = m_Serial;
    }
    if (!InPoolSlots(ptr))
        return false;
    const size_t blockSize = TlsfUsedBlockSize(ptr);
    const int sizeClass = FreeLists::ClassOf(blockSize);
    if (sizeClass < 0 || lists.counts[sizeClass] >= HeapThreadLists::kBlocksPerClass ||
        lists.bytes + blockSize > HeapThreadLists::kMaximumBytes)
        return false;
    RegisterDeallocationShared(blockSize);
    PoisonMemory(ptr, blockSize);
    WriteListedLinks(ptr, lists.heads[sizeClass], nullptr);
    lists.heads[sizeClass] = ptr;
    ++lists.counts[sizeClass];
    lists.bytes += blockSize;
    return true;
}

// A locking heap's counts also change without its lock, from the threads' lists.
void DynamicHeapAllocator::CountAllocation(size_t bytes)
{
    if (m_UseLocking)
        RegisterAllocationShared(bytes);
    else
        RegisterAllocation(bytes);
}

void DynamicHeapAllocator::CountDeallocation(size_t bytes)
{
    if (m_UseLocking)
        RegisterDeallocationShared(bytes);
    else
        RegisterDeallocation(bytes);
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    if (m_UseLocking)
    {
        std::lock_guard<std::mutex> guard(g_LiveHeapsMutex);
        for (DynamicHeapAllocator** link = &g_LiveHeaps; *link != nullptr; link = &(*link)->m_NextLive)
        {
            if (*link == this)
            {
                *link = m_NextLive;
                break;
            }
        }
        // Other threads' lists keep a stale serial: no later heap takes their blocks.
        if (t_HeapLists.ownerSerial == m_Serial)
            ForgetThreadLists();
    }
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        HeapPool* pool = list->first;
        while (pool != nullptr)
        {
            HeapPool* next = pool->next;
            UnpoisonMemory(pool->memory, pool->size);
            m_SystemFree(pool->memory);
            m_SystemFree(pool);
            pool = next;
        }
        list->first = list->last = nullptr;
    }
    if (m_FreeLists != nullptr)
    {
        m_FreeLists->~FreeLists();
        m_SystemFree(m_FreeLists);
    }
    // Outstanding large allocations stay with their holders.
}

void DynamicHeapAllocator::SetSystemMemoryFunctions(SystemAllocateFunction allocate, SystemFreeFunction release)
{
    m_SystemAllocate = allocate != nullptr ? allocate : SystemAllocate;
    m_SystemFree = release != nullptr ? release : SystemFree;
}

void* DynamicHeapAllocator::Allocate(size_t size, size_t align)
{
    if (m_UseLocking)
    {
        if (void* block = AllocateFromThreadLists(size, align))
            return block;
    }
    ConditionalLock lock(m_Mutex, m_UseLocking);
    return AllocateLocked(size, align);
}

void* DynamicHeapAllocator::AllocateLocked(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    size_t roundedSize;
    if (!RoundToClassWidth(size, align, roundedSize))
    {
        ReportSizeOverflow();
        return nullptr;
    }

    if (m_FreeLists != nullptr && align <= 16)
    {
        if (void* block = PopListedBlock(size, roundedSize))
            return block;
    }
    PoolList& list = roundedSize < m_SplitLimit ? m_SmallPools : m_LargePools;
    if (size < m_PoolSize && list.first != nullptr)
    {
        // The common case: the most recently successful pool has room.
        if (void* block = tlsf_memalign(list.first->control, align, roundedSize))
            return RegisterPoolBlock(list.first, block, size);
    }
    if (size >= m_PoolSize / 4)
        return AllocateLarge(size, align);
    return AllocateFromList(list, size, roundedSize, align);
}

void* DynamicHeapAllocator::AllocateFromList(PoolList& list, size_t size, size_t roundedSize, size_t align)
{
    for (HeapPool* pool = list.last; pool != nullptr; pool = pool->previous)
    {
        if (void* block = tlsf_memalign(pool->control, align, roundedSize))
        {
            MoveToFront(list, pool);
            return RegisterPoolBlock(pool, block, size);
        }
    }
    return AllocateInNewPool(list, size, roundedSize, align);
}

bool DynamicHeapAllocator::ListFreeBlock(HeapPool* pool, void* ptr, size_t blockSize)
{
    if (m_UseLocking)
        return false;
    if (m_FreeLists == nullptr)
    {
        void* memory = m_SystemAllocate(sizeof(FreeLists));
        if (memory == nullptr)
            return false;
        m_FreeLists = new (memory) FreeLists();
    }
    return ListBlock(pool, ptr, blockSize);
}

// Gives listed blocks back to their pools: all of them, or one pool's.
ORVIX_ALLOCATOR_INTERNAL void DynamicHeapAllocator::ReturnListedBlocks(const HeapPool* onlyPool)
{
    if (m_FreeLists == nullptr || m_FreeLists->bytes == 0)
        return;
    for (int sizeClass = 0; sizeClass < FreeLists::kClassCount; ++sizeClass)
    {
        void** link = &m_FreeLists->heads[sizeClass];
        while (*link != nullptr)
        {
            void* block = *link;
            HeapPool* pool = static_cast<HeapPool*>(ListedPool(block));
            void* next = ListedNext(block);
            if (onlyPool != nullptr && pool != onlyPool)
            {
                link = static_cast<void**>(block);
                continue;
            }
            *link = next;
            --m_FreeLists->counts[sizeClass];
            m_FreeLists->bytes -= tlsf_block_size(block);
            --pool->listedBlocks;
            --pool->liveBlocks;
            tlsf_free(pool->control, block);
        }
    }
}

void* DynamicHeapAllocator::AllocateInNewPool(PoolList& list, size_t size, size_t roundedSize, size_t align)
{
    // Listed blocks may be what the pools lack, once merged with their neighbours.
    if (m_FreeLists != nullptr && m_FreeLists->bytes != 0)
    {
        ReturnListedBlocks(nullptr);
        for (HeapPool* pool = list.last; pool != nullptr; pool = pool->previous)
        {
            if (void* block = tlsf_memalign(pool->control, align, roundedSize))
            {
                MoveToFront(list, pool);
                return RegisterPoolBlock(pool, block, size);
            }
        }
    }

    // Halve the pool while the C library refuses it and it stays well above the request.
    uint64_t poolBytes = m_PoolSize;
    void* memory = nullptr;
    while (2 * size < poolBytes && poolBytes >= kTlsfMinimumPoolBytes)
    {
        memory = m_SystemAllocate(poolBytes);
        if (memory != nullptr)
            break;
        poolBytes /= 2;
    }
    if (memory == nullptr)
        return AllocateLarge(size, align);

    HeapPool* pool = static_cast<HeapPool*>(m_SystemAllocate(sizeof(HeapPool)));
    if (pool == nullptr)
    {
        m_SystemFree(memory);
        return AllocateLarge(size, align);
    }
    AddReservedBytes(poolBytes);
    pool->control = tlsf_create(memory, poolBytes);
    // The whole pool is free memory or the pool's own bookkeeping to callers.
    PoisonMemory(memory, poolBytes);
    pool->memory = memory;
    pool->size = static_cast<uint32_t>(poolBytes);
    pool->liveBlocks = 0;
    pool->listedBlocks = 0;
    PushFront(list, pool);
    if (m_UseLocking)
        WritePoolSlot(pool, true);

    if (void* block = tlsf_memalign(pool->control, align, roundedSize))
        return RegisterPoolBlock(pool, block, size);
    // A pool lives only while it holds a block.
    ReleasePool(list, pool);
    return AllocateLarge(size, align);
}

void* DynamicHeapAllocator::RegisterPoolBlock(HeapPool* pool, void* block, size_t size)
{
    ++pool->liveBlocks;
    const size_t blockSize = tlsf_block_size(block);
    CountAllocation(blockSize);
    ExposeBlock(block, size, blockSize);
    return block;
}

void* DynamicHeapAllocator::AllocateLarge(size_t size, size_t align)
{
    if (size > kMaximumSize - align - 7)
    {
        ReportSizeOverflow();
        return nullptr;
    }
    const uint64_t rawSize = size + align + 7;

    void* raw = nullptr;
    for (int attempt = 1; attempt <= kLargeAllocationAttempts; ++attempt)
    {
        raw = m_SystemAllocate(rawSize);
        if (raw != nullptr)
            break;
        if (attempt < kLargeAllocationAttempts)
        {
            LogPrintf(
                "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                attempt, static_cast<unsigned long long>(size));
            SleepSeconds(attempt * kProbeSleepSeconds);
        }
        else
        {
            LogPrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                      static_cast<unsigned long long>(size));
            return nullptr;
        }
    }

    LargeAllocation* record = static_cast<LargeAllocation*>(m_SystemAllocate(sizeof(LargeAllocation)));
    if (record == nullptr)
    {
        m_SystemFree(raw);
        return nullptr;
    }

    // The block starts at the first multiple of align at least 8 bytes in; the
    // 8 bytes before it hold the header, anything before that is padding.
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
    size_t blockStart = 0;
    RoundUp(rawStart + 8, align, blockStart);
    unsigned char* block = reinterpret_cast<unsigned char*>(blockStart);
    const size_t padding = blockStart - rawStart - 8;
    uint64_t header = static_cast<uint64_t>(size) << 1;
    if (padding != 0)
    {
        std::memset(raw, kLargePaddingFill, padding);
        if (padding >= sizeof(uint32_t))
        {
            const uint32_t paddingLength = static_cast<uint32_t>(padding);
            std::memcpy(block - 8 - sizeof(uint32_t), &paddingLength, sizeof(uint32_t));
        }
        header |= kLargeHeaderPaddingFlag;
    }
    std::memcpy(block - 8, &header, sizeof(header));
    // Padding and header before the block, the unused rest after it.
    PoisonMemory(raw, static_cast<size_t>(block - static_cast<unsigned char*>(raw)));
    PoisonMemory(block + size, static_cast<size_t>(static_cast<unsigned char*>(raw) + rawSize - (block + size)));

    record->rawBlock = raw;
    record->block = block;
    record->rawSize = rawSize;
    record->size = size;
    AddReservedBytes(size);
    {
        Mutex::AutoLock lock(m_Mutex);
        record->next = m_LargeAllocations;
        m_LargeAllocations = record;
    }
    CountAllocation(size);
    AddBookkeepingBytes(rawSize - size);
    return block;
}

void DynamicHeapAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

bool DynamicHeapAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (m_UseLocking && FreeToThreadLists(ptr))
        return true;
    ConditionalLock lock(m_Mutex, m_UseLocking);
    return FreeLocked(ptr);
}

bool DynamicHeapAllocator::FreeLocked(void* ptr)
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (HeapPool* pool = list->first; pool != nullptr; pool = pool->next)
        {
            const char* memory = static_cast<const char*>(pool->memory);
            if (ptr < memory || ptr >= memory + pool->size)
                continue;
            const size_t blockSize = tlsf_block_size(ptr);
            CountDeallocation(blockSize);
            PoisonMemory(ptr, blockSize);
            if (ListFreeBlock(pool, ptr, blockSize))
                return true;
            --pool->liveBlocks;
            tlsf_free(pool->control, ptr);
            // The last block out takes the pool's listed blocks with it.
            if (pool->listedBlocks != 0 && pool->liveBlocks == pool->listedBlocks)
                ReturnListedBlocks(pool);
            if (pool->liveBlocks == 0)
                ReleasePool(*list, pool);
            return true;
        }
    }

    Mutex::AutoLock lock(m_Mutex);
    LargeAllocation** link = &m_LargeAllocations;
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->block == ptr)
        {
            CountDeallocation(record->size);
            SubtractBookkeepingBytes(record->rawSize - record->size);
            *link = record->next;
            SubtractReservedBytes(record->size);
            UnpoisonMemory(record->rawBlock, record->rawSize);
            m_SystemFree(record->rawBlock);
            m_SystemFree(record);
            return true;
        }
        link = &record->next;
    }
    return false;
}

void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }
    if (align == 0)
        align = 1;

    ConditionalLock lock(m_Mutex, m_UseLocking);
    size_t oldSize;
    if (HeapPool* pool = FindPool(ptr))
    {
        oldSize = tlsf_block_size(ptr);
        size_t roundedSize;
        if (RoundUp(size, align, roundedSize))
        {
            // May move the block inside its pool; the pool's block count stays.
            // Its requested size is not kept, so all of it is open meanwhile.
            UnpoisonMemory(ptr, oldSize);
            if (void* resized = tlsf_memalign_realloc(pool->control, ptr, align, roundedSize))
            {
                const size_t newSize = tlsf_block_size(resized);
                if (m_UseLocking)
                {
                    AddUsedBytesShared(newSize);
                    SubtractUsedBytesShared(oldSize);
                }
                else
                {
                    AddUsedBytes(newSize);
                    SubtractUsedBytes(oldSize);
                }
                PoisonMemory(ptr, oldSize);
                ExposeBlock(resized, size, newSize);
                return resized;
            }
        }
    }
    else if (LargeAllocation* record = FindLargeAllocation(ptr))
    {
        oldSize = record->size;
    }
    else
    {
        // Not this heap's block: its size is unknown, so it cannot be moved.
        return nullptr;
    }

    void* moved = AllocateLocked(size, align);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    FreeLocked(ptr);
    return moved;
}

bool DynamicHeapAllocator::LocksForQueries() const
{
    return m_UseLocking || !IsMainThread();
}

bool DynamicHeapAllocator::Contains(const void* ptr)
{
    ConditionalLock lock(m_Mutex, LocksForQueries());
    return FindPool(ptr) != nullptr || FindLargeAllocation(ptr) != nullptr;
}

size_t DynamicHeapAllocator::GetPtrSize(const void* ptr)
{
    ConditionalLock lock(m_Mutex, LocksForQueries());
    if (FindPool(ptr) != nullptr)
        return tlsf_block_size(ptr);
    return static_cast<size_t>(ReadLargeHeader(ptr) >> 1);
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    bool intact = true;
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (HeapPool* pool = list->first; pool != nullptr; pool = pool->next)
        {
            if (tlsf_check(pool->control) != 0)
                intact = false;
            tlsf_walk_pool(pool->control, IgnoreBlock, nullptr);
        }
    }
    return intact;
}

DynamicHeapAllocator::HeapPool* DynamicHeapAllocator::FindPool(const void* ptr) const
{
    HeapPool* pool = FindPoolIn(m_SmallPools, ptr);
    return pool != nullptr ? pool : FindPoolIn(m_LargePools, ptr);
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLargeAllocation(const void* ptr) const
{
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (record->block == ptr)
            return record;
    }
    return nullptr;
}

// List changes take the lock even on a heap without locking: queries from
// other threads walk the lists under it.
void DynamicHeapAllocator::MoveToFront(PoolList& list, HeapPool* pool)
{
    if (list.first == pool)
        return;
    Mutex::AutoLock lock(m_Mutex);
    Unlink(list, pool);
    PushFront(list, pool);
}

void DynamicHeapAllocator::PushFront(PoolList& list, HeapPool* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    pool->previous = nullptr;
    pool->next = list.first;
    if (list.first != nullptr)
        list.first->previous = pool;
    else
        list.last = pool;
    list.first = pool;
}

void DynamicHeapAllocator::Unlink(PoolList& list, HeapPool* pool)
{
    Mutex::AutoLock lock(m_Mutex);
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    else
        list.first = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    else
        list.last = pool->previous;
    pool->previous = pool->next = nullptr;
}

void DynamicHeapAllocator::ReleasePool(PoolList& list, HeapPool* pool)
{
    if (m_FreeLists != nullptr && m_FreeLists->lastPool == pool)
        m_FreeLists->lastPool = nullptr;
    if (m_UseLocking)
        WritePoolSlot(pool, false);
    Unlink(list, pool);
    SubtractReservedBytes(pool->size);
    tlsf_destroy(pool->control);
    UnpoisonMemory(pool->memory, pool->size);
    m_SystemFree(pool->memory);
    m_SystemFree(pool);
    // Without pools the lists are empty: their record goes too, so that an
    // empty heap holds no system memory.
    if (m_FreeLists != nullptr && m_SmallPools.first == nullptr && m_LargePools.first == nullptr)
    {
        m_FreeLists->~FreeLists();
        m_SystemFree(m_FreeLists);
        m_FreeLists = nullptr;
    }
}
