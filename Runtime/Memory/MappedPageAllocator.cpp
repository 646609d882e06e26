#include "Runtime/Memory/MappedPageAllocator.h"

#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace
{
constexpr uint32_t kBlockTag = 0x0D09F00D;
constexpr int kMapAttempts = 33;
constexpr size_t kHeaderSize = 16;

struct MappedHeader
{
    uint64_t size;
    uint16_t distance;    // from the mapping's start to the block
    uint16_t bookkeeping; // mapping size minus requested size
    uint32_t tag;
};
static_assert(sizeof(MappedHeader) == kHeaderSize);

const MappedHeader* HeaderOf(const void* ptr)
{
    return reinterpret_cast<const MappedHeader*>(static_cast<const char*>(ptr) - kHeaderSize);
}

void* MapAnywhere(void* hint, size_t bytes)
{
    void* mapping = mmap(hint, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping == MAP_FAILED ? nullptr : mapping;
}
} // namespace

MappedPageAllocator::MappedPageAllocator(const char* name)
    : AllocatorInterface(name), m_PageSize(static_cast<size_t>(sysconf(_SC_PAGESIZE))), m_Granularity(m_PageSize),
      m_GuardMode(kGuardInaccessible), m_AddressHint(0)
{
    if (void* probe = MapAnywhere(nullptr, m_PageSize))
    {
        m_AddressHint.store(reinterpret_cast<uint64_t>(probe) + m_PageSize, std::memory_order_relaxed);
        munmap(probe, m_PageSize);
    }
}

MappedPageAllocator::~MappedPageAllocator() = default;

void* MappedPageAllocator::MapPages(size_t bytes)
{
    for (int attempt = 0; attempt < kMapAttempts; ++attempt)
    {
        const size_t advance = RoundUpToMultiple(bytes + (m_PageSize << attempt) - m_PageSize, m_Granularity);
        const uint64_t wanted = m_AddressHint.fetch_add(advance, std::memory_order_relaxed);
        char* mapping = static_cast<char*>(MapAnywhere(reinterpret_cast<void*>(wanted), bytes));
        if (mapping == nullptr)
            continue;
        if (reinterpret_cast<uint64_t>(mapping) + m_Granularity >= wanted)
        {
            char* guard = mapping + bytes - m_PageSize;
            if (m_GuardMode == kGuardReadOnly)
                mprotect(guard, m_PageSize, PROT_READ);
            else if (m_GuardMode == kGuardInaccessible)
            {
                mprotect(guard, m_PageSize, PROT_NONE);
                madvise(guard, m_PageSize, MADV_DONTNEED);
            }
            return mapping;
        }
        munmap(mapping, bytes);
    }
    return nullptr;
}

void* MappedPageAllocator::Allocate(size_t size, size_t align)
{
    if (align < 16)
        align = 16;
    // Both 16-bit header fields must hold their values.
    if (size > (size_t(1) << 47) || align >= 65536 - m_PageSize - 15)
        return nullptr;
    const size_t mappingSize = RoundDownToMultiple(size + align + 15 + 2 * m_PageSize, m_PageSize);
    char* mapping = static_cast<char*>(MapPages(mappingSize));
    if (mapping == nullptr)
        return nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(mapping) + mappingSize - m_PageSize - size;
    char* block = reinterpret_cast<char*>(RoundDownToMultiple(end, align));
    MappedHeader header;
    header.size = size;
    header.distance = static_cast<uint16_t>(block - mapping);
    header.bookkeeping = static_cast<uint16_t>(mappingSize - size);
    header.tag = kBlockTag;
    // A new mapping may reuse addresses poisoned before their unmapping.
    UnpoisonMemory(mapping, mappingSize - m_PageSize);
    std::memcpy(block - kHeaderSize, &header, sizeof(header));
    PoisonMemory(mapping, static_cast<size_t>(block - mapping));
    PoisonMemory(block + size, static_cast<size_t>(mapping + mappingSize - m_PageSize - (block + size)));
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterAllocation(size);
        AddBookkeepingBytes(header.bookkeeping);
        AddReservedBytes(mappingSize);
    }
    return block;
}

ORVIX_ALLOCATOR_INTERNAL void* MappedPageAllocator::MappingStart(const void* ptr)
{
    return const_cast<char*>(static_cast<const char*>(ptr)) - HeaderOf(ptr)->distance;
}

ORVIX_ALLOCATOR_INTERNAL size_t MappedPageAllocator::MappingSize(const void* ptr)
{
    return static_cast<size_t>(HeaderOf(ptr)->size) + HeaderOf(ptr)->bookkeeping;
}

ORVIX_ALLOCATOR_INTERNAL void MappedPageAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    const MappedHeader header = *HeaderOf(ptr);
    const size_t mappingSize = static_cast<size_t>(header.size) + header.bookkeeping;
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterDeallocation(header.size);
        SubtractBookkeepingBytes(header.bookkeeping);
        SubtractReservedBytes(mappingSize);
    }
    UnpoisonMemory(static_cast<char*>(ptr) - header.distance, mappingSize - m_PageSize);
    munmap(static_cast<char*>(ptr) - header.distance, mappingSize);
}

ORVIX_ALLOCATOR_INTERNAL void* MappedPageAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = static_cast<size_t>(HeaderOf(ptr)->size);
    std::memcpy(moved, ptr, size < oldSize ? size : oldSize);
    Deallocate(ptr);
    return moved;
}

ORVIX_ALLOCATOR_INTERNAL bool MappedPageAllocator::Contains(const void* ptr)
{
    return ptr != nullptr && HeaderOf(ptr)->tag == kBlockTag;
}

ORVIX_ALLOCATOR_INTERNAL size_t MappedPageAllocator::GetPtrSize(const void* ptr)
{
    return ptr != nullptr ? static_cast<size_t>(HeaderOf(ptr)->size) : 0;
}
