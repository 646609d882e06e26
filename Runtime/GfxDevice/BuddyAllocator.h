#pragma once
// Power-of-two ranges of an address space of equal blocks, handed out and
// returned by any thread at once without a lock. Only offsets are managed;
// the memory behind them belongs to the user.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryLabel.h"

// One size class: a bit per entry, set while the entry is free.
struct BuddyAllocatorLevel
{
    explicit BuddyAllocatorLevel(MemoryLabel label) : words(label) {}

    // Changed only through atomic_ref: compare-and-swap with acquire/release,
    // so a thread that takes an entry sees the split or free that made it.
    dynamic_array<uint64_t> words;
    // Relaxed: only tells whether a search is worth making; the words decide.
    std::atomic<int64_t> freeCount{0};
    // Relaxed: only where a search starts; several threads write it, none
    // relies on it.
    std::atomic<uint32_t> hintWord{0};
};

struct BuddyAllocatorLevels;

// A handle carries the level + 1 in bits 26 to 31 (so 0 is never valid) and
// the byte offset in the whole space in bits 0 to 25.
class BuddyAllocator
{
public:
    static constexpr uint32_t kLevelShift = 26;
    static constexpr uint32_t kOffsetMask = (1u << kLevelShift) - 1;
    // Offsets share the handle with the level, so the space stops at 64 MiB.
    static constexpr uint64_t kMaxSpaceBytes = uint64_t(1) << kLevelShift;

    BuddyAllocator() = default;
    ~BuddyAllocator() { Destroy(); }
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // Sizes are raised to powers of two (a minimum of 0 gives 1, a block count
    // of 0 gives 1); every block starts free. False, with a message, when the
    // blocks need more space than a handle can address or memory runs out.
    bool Init(MemoryLabel label, uint32_t minSize, uint32_t maxSize, uint32_t blockCount);
    // 0 when nothing large enough is free or the size exceeds a block.
    uint32_t Allocate(uint32_t size);
    // 0, a level above the top, an offset outside the blocks, one not on its
    // range's boundary or a range already free are ignored.
    void Free(uint32_t handle);
    // 0 for a handle that names no level.
    uint32_t SizeOf(uint32_t handle) const;
    void Destroy();

    uint32_t GetMinSize() const { return m_MinSize; }
    uint32_t GetMaxSize() const { return m_MaxSize; }
    uint32_t GetBlockCount() const { return m_BlockCount; }
    uint32_t GetTopLevel() const { return m_TopLevel; }
    // The level's counter of free entries; 0 for a level that does not exist.
    int64_t GetFreeCount(uint32_t level) const;

private:
    bool AllocateAtLevel(uint32_t level, uint32_t& index);
    bool TakeFromWord(BuddyAllocatorLevel& level, uint32_t wordIndex, uint32_t& index);
    void FreeAtLevel(uint32_t level, uint32_t index);
    BuddyAllocatorLevel& Level(uint32_t level) const;

    MemoryLabel m_Label = kMemDefault;
    BuddyAllocatorLevels* m_Levels = nullptr;
    uint32_t m_MinSize = 0;
    uint32_t m_MaxSize = 0;
    uint32_t m_BlockCount = 0;
    uint8_t m_MinLog2 = 0;
    uint8_t m_MaxLog2 = 0;
    uint8_t m_TopLevel = 0;
};
