#include "Runtime/Memory/ThreadsafeLinearAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/SystemMemory.h"

#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kLiveMarker = 0x0D06F00D;
constexpr uint32_t kFreedMarker = 0x0DCDCDCD;
constexpr uint32_t kMarkerMask = 0x0FFFFFFF;
constexpr uint32_t kOverflowBit = 1u << 8;
constexpr uint32_t kBlockIndexMask = 0xFF;
constexpr int kDistanceShift = 9;
constexpr size_t kHeaderSize = 16;

struct Header
{
    uint64_t size;
    uint32_t location; // block index, overflow bit, distance back to the reserved start
    uint32_t marker;   // marker in bits 0 to 27, frame index in 28 to 31
};
static_assert(sizeof(Header) == kHeaderSize);

Header* HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
}

} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, const char* name,
                                                     MemoryManager* manager)
    : AllocatorInterface(name), m_Blocks(nullptr), m_CurrentBlock(-1), m_BlockCount(0), m_OverflowCount(0),
      m_BlockSize(blockSize), m_MaxBlocks(maxBlocks < kMaxBlockLimit ? maxBlocks : kMaxBlockLimit), m_FrameIndex(0),
      m_FrameCounts(), m_Manager(manager != nullptr ? manager : &GetMemoryManager())
{
    if (m_MaxBlocks < 0)
        m_MaxBlocks = 0;
    m_Blocks = static_cast<BlockRecord*>(
        SystemMemoryAllocateZeroed(sizeof(BlockRecord) * static_cast<size_t>(m_MaxBlocks > 0 ? m_MaxBlocks : 1)));
    if (m_Blocks == nullptr)
    {
        m_MaxBlocks = 0; // every request overflows
        return;
    }
    for (int32_t index = 0; index < m_MaxBlocks; ++index)
        new (&m_Blocks[index]) BlockRecord{nullptr, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    SelectBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index)
    {
        UnpoisonMemory(m_Blocks[index].memory, static_cast<size_t>(m_BlockSize));
        SystemMemoryFree(m_Blocks[index].memory);
    }
    m_BlockCount.store(0, std::memory_order_release);
    SystemMemoryFree(m_Blocks);
    m_Blocks = nullptr;
}

bool ThreadsafeLinearAllocator::SelectBlock()
{
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    const int32_t current = m_CurrentBlock.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index)
    {
        BlockRecord& block = m_Blocks[index];
        if (index == current || block.liveCount.load(std::memory_order_acquire) != 0)
            continue;
        block.handedOut.store(0, std::memory_order_relaxed);
        m_CurrentBlock.exchange(index, std::memory_order_acq_rel);
        return true;
    }
    if (count >= m_MaxBlocks)
        return false;
    char* memory = static_cast<char*>(SystemMemoryAllocate(static_cast<size_t>(m_BlockSize)));
    if (memory == nullptr)
        return false;
    // Headers and unused space are poisoned to callers.
    PoisonMemory(memory, static_cast<size_t>(m_BlockSize));
    BlockRecord& block = m_Blocks[count];
    block.memory = memory;
    block.handedOut.store(0, std::memory_order_relaxed);
    block.liveCount.store(0, std::memory_order_relaxed);
    m_BlockCount.store(count + 1, std::memory_order_release);
    m_CurrentBlock.exchange(count, std::memory_order_acq_rel);
    return true;
}

ORVIX_ALLOCATOR_INTERNAL void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t align)
{
    if (align < 16)
        align = 16;
    const size_t footprint = size + align + 15;
    char* reservedStart = nullptr;
    int32_t blockIndex = -1;

    // A footprint that wraps round is as impossible as one beyond the block.
    if (footprint > size && footprint < static_cast<size_t>(m_BlockSize))
    {
        for (;;)
        {
            const int32_t current = m_CurrentBlock.load(std::memory_order_acquire);
            if (current < 0)
                break;
            BlockRecord& block = m_Blocks[current];
            block.liveCount.fetch_add(1, std::memory_order_acq_rel);
            const int32_t total =
                block.handedOut.fetch_add(static_cast<int32_t>(footprint), std::memory_order_acq_rel) +
                static_cast<int32_t>(footprint);
            if (total <= m_BlockSize)
            {
                reservedStart = block.memory + (total - static_cast<int32_t>(footprint));
                blockIndex = current;
                break;
            }
            // The block is full: give the count back and move on to another.
            block.liveCount.fetch_sub(1, std::memory_order_acq_rel);
            Mutex::AutoLock lock(m_Mutex);
            if (m_CurrentBlock.load(std::memory_order_acquire) == current && !SelectBlock())
            {
                int32_t expected = current;
                if (m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel))
                    break;
            }
        }
    }

    uint32_t location;
    if (reservedStart == nullptr)
    {
        m_OverflowCount.fetch_add(1, std::memory_order_relaxed);
        reservedStart =
            static_cast<char*>(m_Manager->Allocate(footprint, 16, kMemTempOverflow, kAllocateOptionNone, "", __LINE__));
        if (reservedStart == nullptr)
        {
            m_OverflowCount.fetch_sub(1, std::memory_order_relaxed);
            return nullptr;
        }
        location = kOverflowBit;
    }
    else
    {
        location = static_cast<uint32_t>(blockIndex) & kBlockIndexMask;
    }

    char* address = AlignPointerUp(reservedStart + kHeaderSize, align);
    const uint32_t frame = static_cast<uint32_t>(m_FrameIndex.load(std::memory_order_relaxed));
    Header* header = HeaderOf(address);
    header->size = size;
    header->location = location | (static_cast<uint32_t>(address - reservedStart) << kDistanceShift);
    header->marker = kLiveMarker | (frame << 28);
    m_FrameCounts[frame].fetch_add(1, std::memory_order_relaxed);
    if (location & kOverflowBit)
        PoisonMemory(reservedStart, footprint);
    UnpoisonMemory(address, size);
    return address;
}

ORVIX_ALLOCATOR_INTERNAL void ThreadsafeLinearAllocator::FreeBlock(void* ptr)
{
    Header* header = HeaderOf(ptr);
    if ((header->marker & kMarkerMask) != kLiveMarker)
    {
        LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, "", __LINE__,
                   kLogModeError, 0, 0, 0);
        return;
    }
    const uint32_t frame = header->marker >> 28;
    header->marker = kFreedMarker | (frame << 28);
    PoisonMemory(ptr, static_cast<size_t>(header->size));
    m_FrameCounts[frame].fetch_sub(1, std::memory_order_relaxed);

    const uint32_t location = header->location;
    if (location & kOverflowBit)
    {
        char* reservedStart = static_cast<char*>(ptr) - (location >> kDistanceShift);
        m_Manager->Deallocate(reservedStart, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1, std::memory_order_relaxed);
        return;
    }

    const int32_t index = static_cast<int32_t>(location & kBlockIndexMask);
    BlockRecord& block = m_Blocks[index];
    if (block.liveCount.fetch_sub(1, std::memory_order_acq_rel) == 1 &&
        m_CurrentBlock.load(std::memory_order_acquire) < 0)
    {
        // Every block was full: the first to empty becomes current again.
        Mutex::AutoLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_acquire) < 0 && block.liveCount.load(std::memory_order_acquire) == 0)
        {
            block.handedOut.store(0, std::memory_order_relaxed);
            m_CurrentBlock.store(index, std::memory_order_release);
        }
    }
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr != nullptr)
        FreeBlock(ptr);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

ORVIX_ALLOCATOR_INTERNAL size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr)
{
    return static_cast<size_t>(HeaderOf(ptr)->size);
}

ORVIX_ALLOCATOR_INTERNAL void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    const size_t oldSize = static_cast<size_t>(HeaderOf(ptr)->size);
    if (oldSize >= size && reinterpret_cast<uintptr_t>(ptr) % align == 0)
    {
        // The header keeps the first size as the block's room.
        ExposeBlock(ptr, size, oldSize);
        return ptr;
    }
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    UnpoisonMemory(ptr, size < oldSize ? size : oldSize);
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr)
{
    const char* address = static_cast<const char*>(ptr);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index)
    {
        const char* memory = m_Blocks[index].memory;
        if (address >= memory && address < memory + m_BlockSize)
            return true;
    }
    if (m_OverflowCount.load(std::memory_order_relaxed) > 0)
    {
        if (AllocatorInterface* overflow = m_Manager->GetAllocator(kMemTempOverflow))
            return overflow->Contains(ptr);
    }
    return false;
}

int32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int32_t index) const
{
    if (index < 0 || index >= m_BlockCount.load(std::memory_order_acquire))
        return 0;
    return m_Blocks[index].liveCount.load(std::memory_order_acquire);
}

size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    size_t used = 0;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index)
    {
        if (m_Blocks[index].liveCount.load(std::memory_order_relaxed) > 0)
            used += static_cast<size_t>(m_Blocks[index].handedOut.load(std::memory_order_relaxed));
    }
    return used;
}

size_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return static_cast<size_t>(m_BlockCount.load(std::memory_order_acquire)) * static_cast<size_t>(m_BlockSize);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int32_t next = (m_FrameIndex.load(std::memory_order_relaxed) + 1) % kFrameCount;
    if (m_FrameCounts[next].exchange(0, std::memory_order_relaxed) >= 1)
        LogMessage("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed "
                   "and likely a leak",
                   0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
    m_FrameIndex.store(next, std::memory_order_relaxed);

    if (!cleanup)
        return;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t index = 0; index < count; ++index)
    {
        if (m_Blocks[index].liveCount.load(std::memory_order_acquire) > 0)
        {
            LogMessage("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                       "impact performance",
                       0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
            return;
        }
    }
}
