#include "Runtime/Memory/SystemAllocator.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/SystemMemory.h"

#include <cstring>

namespace
{
// Root and second level: 128 children; third level: 32; each node ends with
// its count in one more 8-byte slot. A leaf holds 16 words of 32 granule bits.
constexpr size_t kRootSize = 129 * 8;
constexpr size_t kSecondSize = 129 * 8;
constexpr size_t kThirdSize = 33 * 8;
constexpr size_t kLeafSize = 17 * 8;
constexpr int kLevelCount = 4;
constexpr size_t kNodeSizes[kLevelCount] = {kRootSize, kSecondSize, kThirdSize, kLeafSize};
constexpr int kCountSlot[kLevelCount] = {128, 128, 32, 16};
constexpr size_t kBlockOverhead = 23;
constexpr uint64_t kFourGigabytes = uint64_t(1) << 32;

const char kOutsideWindowsMessage[] = "Using memoryadresses from more that 16GB of memory";

uint64_t& CountOf(void* node, int level)
{
    return static_cast<uint64_t*>(node)[kCountSlot[level]];
}

void*& ChildOf(void* node, int level, uint32_t low)
{
    uint32_t index = 0;
    if (level == 0)
        index = (low >> 25) & 127;
    else if (level == 1)
        index = (low >> 18) & 127;
    else
        index = (low >> 13) & 31;
    return static_cast<void**>(node)[index];
}

uint32_t& LeafWord(void* leaf, uint32_t low)
{
    return static_cast<uint32_t*>(leaf)[(low >> 9) & 15];
}

uint32_t LeafBit(uint32_t low)
{
    return 1u << ((low >> 4) & 31);
}

void ReportOutsideWindows()
{
    LogMessage(kOutsideWindowsMessage, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
} // namespace

BlockAddressSet::~BlockAddressSet()
{
    SystemMemoryFree(m_Outside);
}

int BlockAddressSet::FindWindow(const void* ptr) const
{
    const uint64_t address = reinterpret_cast<uint64_t>(ptr);
    if (address < kFourGigabytes)
        return 0;
    const uint32_t key = static_cast<uint32_t>(address >> 32);
    for (int window = kWindowCount - 1; window >= 0; --window)
    {
        if (m_Windows[window].root != nullptr && m_Windows[window].key == key)
            return window;
    }
    return -1;
}

int BlockAddressSet::FindWindow(const void* ptr, bool claim)
{
    const int found = static_cast<const BlockAddressSet*>(this)->FindWindow(ptr);
    if (found >= 0 || !claim)
        return found;
    for (int window = 0; window < kWindowCount; ++window)
    {
        if (m_Windows[window].root == nullptr)
        {
            m_Windows[window].key = static_cast<uint32_t>(reinterpret_cast<uint64_t>(ptr) >> 32);
            return window;
        }
    }
    return -1;
}

int64_t BlockAddressSet::Insert(const void* ptr)
{
    const int window = FindWindow(ptr, true);
    if (window < 0)
    {
        ReportOutsideWindows();
        InsertOutside(ptr);
        return 0;
    }
    const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uint64_t>(ptr));
    int64_t added = 0;
    void** link = &m_Windows[window].root;
    void* path[kLevelCount];
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*link == nullptr)
        {
            *link = SystemMemoryAllocateZeroed(kNodeSizes[level]);
            if (*link == nullptr)
            {
                // Undo the counts taken so far; the block stays unrecorded.
                for (int undo = level - 1; undo >= 0; --undo)
                    --CountOf(path[undo], undo);
                for (int undo = level - 1; undo >= 0; --undo)
                {
                    if (CountOf(path[undo], undo) != 0)
                        break;
                    void** parentLink = undo == 0 ? &m_Windows[window].root : &ChildOf(path[undo - 1], undo - 1, low);
                    SystemMemoryFree(path[undo]);
                    *parentLink = nullptr;
                    --m_NodeCount;
                    added -= static_cast<int64_t>(kNodeSizes[undo]);
                }
                return added;
            }
            ++m_NodeCount;
            added += static_cast<int64_t>(kNodeSizes[level]);
        }
        path[level] = *link;
        ++CountOf(*link, level);
        if (level + 1 < kLevelCount)
            link = &ChildOf(*link, level, low);
    }
    LeafWord(path[kLevelCount - 1], low) |= LeafBit(low);
    return added;
}

int64_t BlockAddressSet::Remove(const void* ptr)
{
    const int window = FindWindow(ptr, false);
    if (window < 0)
    {
        if (AllWindowsTaken())
            ReportOutsideWindows();
        RemoveOutside(ptr);
        return 0;
    }
    const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uint64_t>(ptr));
    void* path[kLevelCount];
    void* node = m_Windows[window].root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (node == nullptr)
        {
            RemoveOutside(ptr);
            return 0;
        }
        path[level] = node;
        if (level + 1 < kLevelCount)
            node = ChildOf(node, level, low);
    }
    uint32_t& word = LeafWord(path[kLevelCount - 1], low);
    if ((word & LeafBit(low)) == 0)
    {
        // Recorded while every window was taken by other addresses.
        RemoveOutside(ptr);
        return 0;
    }
    word &= ~LeafBit(low);

    int64_t removed = 0;
    for (int level = kLevelCount - 1; level >= 0; --level)
    {
        if (--CountOf(path[level], level) != 0)
            continue;
        void** parentLink = level == 0 ? &m_Windows[window].root : &ChildOf(path[level - 1], level - 1, low);
        SystemMemoryFree(path[level]);
        *parentLink = nullptr;
        --m_NodeCount;
        removed -= static_cast<int64_t>(kNodeSizes[level]);
    }
    return removed;
}

bool BlockAddressSet::Contains(const void* ptr) const
{
    const int window = FindWindow(ptr);
    if (window >= 0)
    {
        const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uint64_t>(ptr));
        void* node = m_Windows[window].root;
        for (int level = 0; level + 1 < kLevelCount && node != nullptr; ++level)
            node = ChildOf(node, level, low);
        if (node != nullptr && (LeafWord(node, low) & LeafBit(low)) != 0)
            return true;
    }
    return m_OutsideCount != 0 && ContainsOutside(ptr);
}

bool BlockAddressSet::AllWindowsTaken() const
{
    for (const Window& window : m_Windows)
    {
        if (window.root == nullptr)
            return false;
    }
    return true;
}

// The side list is kept sorted so that a search is a bisection: under the
// address checker nearly every block lies outside the windows.
uint32_t BlockAddressSet::LowerBoundOutside(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    uint32_t low = 0;
    uint32_t high = m_OutsideCount;
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        if (reinterpret_cast<uintptr_t>(m_Outside[middle]) < address)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool BlockAddressSet::InsertOutside(const void* ptr)
{
    if (m_OutsideCount == m_OutsideCapacity)
    {
        const uint32_t grown = m_OutsideCapacity != 0 ? m_OutsideCapacity * 2 : 16;
        void* resized = SystemMemoryReallocate(m_Outside, sizeof(const void*) * grown);
        if (resized == nullptr)
            return false;
        m_Outside = static_cast<const void**>(resized);
        m_OutsideCapacity = grown;
    }
    const uint32_t index = LowerBoundOutside(ptr);
    std::memmove(m_Outside + index + 1, m_Outside + index, sizeof(const void*) * (m_OutsideCount - index));
    m_Outside[index] = ptr;
    ++m_OutsideCount;
    return true;
}

bool BlockAddressSet::RemoveOutside(const void* ptr)
{
    const uint32_t index = LowerBoundOutside(ptr);
    if (index == m_OutsideCount || m_Outside[index] != ptr)
        return false;
    --m_OutsideCount;
    std::memmove(m_Outside + index, m_Outside + index + 1, sizeof(const void*) * (m_OutsideCount - index));
    return true;
}

bool BlockAddressSet::ContainsOutside(const void* ptr) const
{
    const uint32_t index = LowerBoundOutside(ptr);
    return index != m_OutsideCount && m_Outside[index] == ptr;
}

SystemAllocator::SystemAllocator(const char* name) : AllocatorInterface(name) {}

SystemAllocator::~SystemAllocator() = default;

namespace
{
// The large-block layout of the dynamic heap: the block starts at the first
// multiple of align at least 8 bytes past the raw start; the 8 bytes before
// it hold the size and the padding flag, padding is filled with 0xAA and its
// length sits in the 4 bytes before the header.
char* PlaceBlock(char* raw, size_t size, size_t align)
{
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t blockStart = RoundUpToMultiple(rawStart + 8, align);
    char* block = reinterpret_cast<char*>(blockStart);
    const size_t padding = blockStart - rawStart - 8;
    uint64_t header = static_cast<uint64_t>(size) << 1;
    if (padding != 0)
    {
        std::memset(raw, DynamicHeapAllocator::kLargePaddingFill, padding);
        const uint32_t paddingLength = static_cast<uint32_t>(padding);
        std::memcpy(block - 8 - sizeof(uint32_t), &paddingLength, sizeof(uint32_t));
        header |= DynamicHeapAllocator::kLargeHeaderPaddingFlag;
    }
    std::memcpy(block - 8, &header, sizeof(header));
    return block;
}

// Header and padding are poisoned to callers.
ORVIX_ALLOCATOR_INTERNAL uint64_t ReadHeader(const void* ptr)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - 8);
}

ORVIX_ALLOCATOR_INTERNAL size_t PaddingOf(const void* ptr)
{
    if ((ReadHeader(ptr) & DynamicHeapAllocator::kLargeHeaderPaddingFlag) == 0)
        return 0;
    return *reinterpret_cast<const uint32_t*>(static_cast<const char*>(ptr) - 8 - sizeof(uint32_t));
}

char* RawStartOf(void* ptr)
{
    return static_cast<char*>(ptr) - 8 - PaddingOf(ptr);
}

// Before the block its padding and header, after it the rest of the raw block.
void PoisonAround(char* raw, char* block, size_t size, size_t rawSize)
{
    PoisonMemory(raw, static_cast<size_t>(block - raw));
    PoisonMemory(block + size, static_cast<size_t>(raw + rawSize - (block + size)));
}
} // namespace

void SystemAllocator::Record(void* block, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    RegisterAllocation(size);
    AddBookkeepingBytes(kBlockOverhead);
    AddReservedBytes(size + kBlockOverhead);
    const int64_t nodes = m_Blocks.Insert(block);
    if (nodes >= 0)
        AddBookkeepingBytes(static_cast<size_t>(nodes));
    else
        SubtractBookkeepingBytes(static_cast<size_t>(-nodes));
}

void SystemAllocator::RemoveRecord(void* block, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    RegisterDeallocation(size);
    SubtractBookkeepingBytes(kBlockOverhead);
    SubtractReservedBytes(size + kBlockOverhead);
    const int64_t nodes = m_Blocks.Remove(block);
    if (nodes >= 0)
        AddBookkeepingBytes(static_cast<size_t>(nodes));
    else
        SubtractBookkeepingBytes(static_cast<size_t>(-nodes));
}

void* SystemAllocator::Allocate(size_t size, size_t align)
{
    if (align < 16)
        align = 16;
    if (size > ~size_t(0) - align - 7)
        return nullptr;
    char* raw = static_cast<char*>(SystemMemoryAllocate(size + align + 7));
    if (raw == nullptr)
        return nullptr;
    char* block = PlaceBlock(raw, size, align);
    PoisonAround(raw, block, size, size + align + 7);
    Record(block, size);
    return block;
}

void SystemAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    RemoveRecord(ptr, GetPtrSize(ptr));
    SystemMemoryFree(RawStartOf(ptr));
}

void* SystemAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (align < 16)
        align = 16;
    if (size > ~size_t(0) - align - 7)
        return nullptr;
    const size_t oldSize = GetPtrSize(ptr);
    const size_t oldPadding = PaddingOf(ptr);
    RemoveRecord(ptr, oldSize);
    char* raw = static_cast<char*>(SystemMemoryReallocate(RawStartOf(ptr), size + align + 7));
    if (raw == nullptr)
    {
        Record(ptr, oldSize);
        return nullptr;
    }
    const uintptr_t rawStart = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t blockStart = RoundUpToMultiple(rawStart + 8, align);
    const size_t padding = blockStart - rawStart - 8;
    if (padding != oldPadding)
        std::memmove(raw + 8 + padding, raw + 8 + oldPadding, oldSize < size ? oldSize : size);
    char* block = PlaceBlock(raw, size, align);
    PoisonAround(raw, block, size, size + align + 7);
    Record(block, size);
    return block;
}

bool SystemAllocator::Contains(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Contains(ptr);
}

size_t SystemAllocator::GetPtrSize(const void* ptr)
{
    return static_cast<size_t>(ReadHeader(ptr) >> 1);
}
