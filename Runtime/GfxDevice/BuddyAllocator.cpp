#include "Runtime/GfxDevice/BuddyAllocator.h"

#include <bit>
#include <new>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

struct BuddyAllocatorLevels
{
    explicit BuddyAllocatorLevels(MemoryLabel label) : levels(label) {}
    dynamic_array<BuddyAllocatorLevel> levels;
};

namespace
{
uint64_t RaiseToPowerOfTwo(uint64_t value)
{
    return value <= 1 ? 1 : std::bit_ceil(value);
}

uint8_t Log2OfPowerOfTwo(uint64_t value)
{
    return uint8_t(std::countr_zero(value));
}

inline std::atomic_ref<uint64_t> WordAt(BuddyAllocatorLevel& level, uint32_t wordIndex)
{
    return std::atomic_ref<uint64_t>(level.words[wordIndex]);
}

inline uint64_t BitOf(uint32_t index)
{
    return uint64_t(1) << (index & 63);
}
} // namespace

bool BuddyAllocator::Init(MemoryLabel label, uint32_t minSize, uint32_t maxSize, uint32_t blockCount)
{
    Destroy();
    const uint64_t minBytes = RaiseToPowerOfTwo(minSize);
    const uint64_t maxBytes = RaiseToPowerOfTwo(maxSize > minBytes ? uint64_t(maxSize) : minBytes);
    const uint64_t blocks = blockCount == 0 ? 1 : blockCount;
    if (blocks * maxBytes > kMaxSpaceBytes)
    {
        const EngineString message = PrintfToString(
            "BuddyAllocator: %llu blocks of %llu bytes exceed the %llu bytes a handle can address",
            (unsigned long long)blocks, (unsigned long long)maxBytes, (unsigned long long)kMaxSpaceBytes);
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }

    m_Label = label;
    m_MinSize = uint32_t(minBytes);
    m_MaxSize = uint32_t(maxBytes);
    m_BlockCount = uint32_t(blocks);
    m_MinLog2 = Log2OfPowerOfTwo(minBytes);
    m_MaxLog2 = Log2OfPowerOfTwo(maxBytes);
    m_TopLevel = uint8_t(m_MaxLog2 - m_MinLog2);

    m_Levels = new (label, 16, "", __LINE__) BuddyAllocatorLevels(label);
    if (m_Levels == nullptr || !m_Levels->levels.reserve(m_TopLevel + 1u))
    {
        Destroy();
        return false;
    }
    const uint64_t units = RaiseToPowerOfTwo(blocks << m_TopLevel);
    for (uint32_t level = 0; level <= m_TopLevel; ++level)
    {
        BuddyAllocatorLevel* record = m_Levels->levels.emplace_back();
        const uint64_t entries = units >> level;
        if (!record->words.ResizeInitialized(size_t((entries + 63) / 64), true))
        {
            Destroy();
            return false;
        }
    }

    BuddyAllocatorLevel& top = Level(m_TopLevel);
    for (uint32_t block = 0; block < m_BlockCount; ++block)
        top.words[block / 64] |= BitOf(block);
    top.freeCount.store(m_BlockCount, std::memory_order_relaxed);
    top.hintWord.store((m_BlockCount - 1) / 64, std::memory_order_relaxed);
    return true;
}

void BuddyAllocator::Destroy()
{
    if (m_Levels == nullptr)
        return;
    DeleteLabelled(m_Levels, m_Label);
    m_Levels = nullptr;
}

BuddyAllocatorLevel& BuddyAllocator::Level(uint32_t level) const
{
    return m_Levels->levels[level];
}

int64_t BuddyAllocator::GetFreeCount(uint32_t level) const
{
    if (m_Levels == nullptr || level > m_TopLevel)
        return 0;
    return Level(level).freeCount.load(std::memory_order_relaxed);
}

uint32_t BuddyAllocator::Allocate(uint32_t size)
{
    if (m_Levels == nullptr)
        return 0;
    const uint32_t log2Size = size <= m_MinSize ? m_MinLog2 : uint32_t(std::bit_width(uint64_t(size) - 1));
    const uint32_t level = log2Size - m_MinLog2;
    uint32_t index = 0;
    if (!AllocateAtLevel(level, index))
        return 0;
    return (level + 1) << kLevelShift | index << (level + m_MinLog2);
}

bool BuddyAllocator::TakeFromWord(BuddyAllocatorLevel& level, uint32_t wordIndex, uint32_t& index)
{
    std::atomic_ref<uint64_t> word = WordAt(level, wordIndex);
    uint64_t seen = word.load(std::memory_order_acquire);
    while (seen != 0)
    {
        const uint32_t bit = uint32_t(std::countr_zero(seen));
        // A lost race reloads seen and moves on to whatever is still set.
        if (word.compare_exchange_weak(seen, seen & ~(uint64_t(1) << bit), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        {
            level.freeCount.fetch_sub(1, std::memory_order_relaxed);
            index = wordIndex * 64 + bit;
            return true;
        }
    }
    return false;
}

bool BuddyAllocator::AllocateAtLevel(uint32_t levelIndex, uint32_t& index)
{
    if (levelIndex > m_TopLevel)
        return false;
    BuddyAllocatorLevel& level = Level(levelIndex);
    if (level.freeCount.load(std::memory_order_relaxed) != 0)
    {
        const uint32_t wordCount = uint32_t(level.words.size());
        const uint32_t hint = level.hintWord.load(std::memory_order_relaxed);
        if (hint < wordCount && TakeFromWord(level, hint, index))
            return true;
        for (uint32_t wordIndex = 0; wordIndex < wordCount; ++wordIndex)
        {
            if (TakeFromWord(level, wordIndex, index))
                return true;
        }
    }

    uint32_t parent = 0;
    if (!AllocateAtLevel(levelIndex + 1, parent))
        return false;
    // The parent was in use, so neither half is marked free: or-ing the
    // upper half's bit cannot disturb a neighbour.
    const uint32_t upperHalf = parent * 2 + 1;
    WordAt(level, upperHalf / 64).fetch_or(BitOf(upperHalf), std::memory_order_acq_rel);
    level.freeCount.fetch_add(1, std::memory_order_relaxed);
    level.hintWord.store(upperHalf / 64, std::memory_order_relaxed);
    index = parent * 2;
    return true;
}

void BuddyAllocator::Free(uint32_t handle)
{
    if (m_Levels == nullptr || handle <= kOffsetMask)
        return;
    const uint32_t level = (handle >> kLevelShift) - 1;
    if (level > m_TopLevel)
        return;
    const uint32_t offset = handle & kOffsetMask;
    const uint32_t shift = level + m_MinLog2;
    const bool insideBlocks = uint64_t(offset) < (uint64_t(m_BlockCount) << m_MaxLog2);
    const bool onBoundary = (offset & ((uint32_t(1) << shift) - 1)) == 0;
    if (!insideBlocks || !onBoundary)
        return;
    FreeAtLevel(level, offset >> shift);
}

void BuddyAllocator::FreeAtLevel(uint32_t levelIndex, uint32_t index)
{
    for (;;)
    {
        BuddyAllocatorLevel& level = Level(levelIndex);
        const uint32_t wordIndex = index / 64;
        std::atomic_ref<uint64_t> word = WordAt(level, wordIndex);
        const uint64_t own = BitOf(index);
        if (levelIndex == m_TopLevel)
        {
            const uint64_t before = word.fetch_or(own, std::memory_order_acq_rel);
            if ((before & own) == 0)
            {
                level.freeCount.fetch_add(1, std::memory_order_relaxed);
                level.hintWord.store(wordIndex, std::memory_order_relaxed);
            }
            return;
        }

        // Both buddies share a word: they differ only in the lowest index bit.
        const uint64_t buddy = BitOf(index ^ 1);
        uint64_t seen = word.load(std::memory_order_acquire);
        bool merged;
        uint64_t wanted;
        do
        {
            if ((seen & own) != 0)
                return; // already free: a second free of one range changes nothing
            merged = (seen & buddy) != 0;
            wanted = merged ? seen & ~buddy : seen | own;
        } while (!word.compare_exchange_weak(seen, wanted, std::memory_order_acq_rel, std::memory_order_acquire));

        if (!merged)
        {
            level.freeCount.fetch_add(1, std::memory_order_relaxed);
            level.hintWord.store(wordIndex, std::memory_order_relaxed);
            return;
        }
        level.freeCount.fetch_sub(1, std::memory_order_relaxed);
        index /= 2;
        ++levelIndex;
    }
}

uint32_t BuddyAllocator::SizeOf(uint32_t handle) const
{
    if (handle <= kOffsetMask)
        return 0;
    const uint32_t level = (handle >> kLevelShift) - 1;
    if (m_Levels == nullptr || level > m_TopLevel)
        return 0;
    return uint32_t(1) << (level + m_MinLog2);
}
