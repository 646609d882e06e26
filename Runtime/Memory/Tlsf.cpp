#include "Runtime/Memory/Tlsf.h"

#include "Runtime/Memory/AlignmentRounding.h"
#include "Runtime/Memory/AsanPoisoning.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Under AddressSanitizer every function here works on pool memory that is
// poisoned to callers (free blocks and headers), so none is instrumented.
//
// Two-level segregated fit over 8-byte granules. Free blocks sit in 25 x 32
// class lists; two levels of bitmaps find a non-empty list with find-first-set,
// so nothing scans. Physical neighbours are found from the size words, which
// lets a free merge both sides at once.

namespace
{
constexpr size_t kGranule = 8;
constexpr int kSecondLevelBits = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelBits;
constexpr int kFirstLevelCount = 25;
constexpr int kFirstLevelShift = kSecondLevelBits + 3; // log2 of the granule
constexpr size_t kSmallBlockSize = size_t(1) << kFirstLevelShift;

constexpr size_t kBlockFreeBit = 1;
constexpr size_t kPreviousFreeBit = 2;
constexpr size_t kFlagBits = kBlockFreeBit | kPreviousFreeBit;

// The size word sits 8 bytes before the usable area; the previous-block link
// before it overlaps the last 8 bytes of the previous block, which is only
// read or written while that block is free.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kUsableOffset = 2 * sizeof(void*);
} // namespace

struct TlsfBlock
{
    TlsfBlock* previousPhysical;
    size_t size;
    TlsfBlock* nextFree;
    TlsfBlock* previousFree;
};

struct TlsfControl
{
    TlsfBlock nullBlock;
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmaps[kFirstLevelCount];
    TlsfBlock* blocks[kFirstLevelCount][kSecondLevelCount];
};

static_assert(sizeof(TlsfBlock) == 32, "the smallest block must hold the free links and the successor's link");
static_assert(sizeof(TlsfControl) + 2 * kBlockHeaderOverhead == kTlsfPoolOverhead, "pool overhead changed");
static_assert(sizeof(TlsfBlock) - sizeof(TlsfBlock*) == kTlsfMinimumBlockSize, "minimum block size changed");

namespace
{
// A used block's size word is also read without the pool's lock (the
// dynamic heap's per-thread lists) while a neighbour's change may write its
// flag bits under the lock: every access of the word is a relaxed atomic.
ORVIX_ALLOCATOR_INTERNAL size_t LoadSizeWord(const TlsfBlock* block)
{
    return __atomic_load_n(&block->size, __ATOMIC_RELAXED);
}

ORVIX_ALLOCATOR_INTERNAL void StoreSizeWord(TlsfBlock* block, size_t word)
{
    __atomic_store_n(&block->size, word, __ATOMIC_RELAXED);
}

ORVIX_ALLOCATOR_INTERNAL size_t SizeOf(const TlsfBlock* block)
{
    return LoadSizeWord(block) & ~kFlagBits;
}

ORVIX_ALLOCATOR_INTERNAL void SetSize(TlsfBlock* block, size_t size)
{
    StoreSizeWord(block, size | (LoadSizeWord(block) & kFlagBits));
}

ORVIX_ALLOCATOR_INTERNAL bool IsFree(const TlsfBlock* block)
{
    return (LoadSizeWord(block) & kBlockFreeBit) != 0;
}

ORVIX_ALLOCATOR_INTERNAL bool IsPreviousFree(const TlsfBlock* block)
{
    return (LoadSizeWord(block) & kPreviousFreeBit) != 0;
}

ORVIX_ALLOCATOR_INTERNAL void SetFreeBit(TlsfBlock* block, bool value)
{
    const size_t word = LoadSizeWord(block);
    StoreSizeWord(block, value ? (word | kBlockFreeBit) : (word & ~kBlockFreeBit));
}

ORVIX_ALLOCATOR_INTERNAL void SetPreviousFreeBit(TlsfBlock* block, bool value)
{
    const size_t word = LoadSizeWord(block);
    StoreSizeWord(block, value ? (word | kPreviousFreeBit) : (word & ~kPreviousFreeBit));
}

ORVIX_ALLOCATOR_INTERNAL void* UsableOf(const TlsfBlock* block)
{
    return reinterpret_cast<char*>(const_cast<TlsfBlock*>(block)) + kUsableOffset;
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* BlockOf(const void* usable)
{
    return reinterpret_cast<TlsfBlock*>(const_cast<char*>(static_cast<const char*>(usable)) - kUsableOffset);
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* BlockAt(void* usable, ptrdiff_t offset)
{
    return reinterpret_cast<TlsfBlock*>(static_cast<char*>(usable) + offset);
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* NextPhysical(const TlsfBlock* block)
{
    return BlockAt(UsableOf(block), static_cast<ptrdiff_t>(SizeOf(block) - kBlockHeaderOverhead));
}

// Only for a free block (or one whose tail holds no caller data yet).
ORVIX_ALLOCATOR_INTERNAL TlsfBlock* LinkNext(TlsfBlock* block)
{
    TlsfBlock* next = NextPhysical(block);
    next->previousPhysical = block;
    return next;
}

ORVIX_ALLOCATOR_INTERNAL void MarkFree(TlsfBlock* block)
{
    TlsfBlock* next = LinkNext(block);
    SetPreviousFreeBit(next, true);
    SetFreeBit(block, true);
}

ORVIX_ALLOCATOR_INTERNAL void MarkUsed(TlsfBlock* block)
{
    SetPreviousFreeBit(NextPhysical(block), false);
    SetFreeBit(block, false);
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* FirstBlock(TlsfControl* control)
{
    return BlockAt(control, static_cast<ptrdiff_t>(sizeof(TlsfControl) - kBlockHeaderOverhead));
}

ORVIX_ALLOCATOR_INTERNAL int HighestBit(size_t value)
{
    return 63 - __builtin_clzll(value);
}

ORVIX_ALLOCATOR_INTERNAL int LowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

// The class of a block of this size. Blocks of 2^32 bytes and more (only a
// pool that large makes one) share the top class.
ORVIX_ALLOCATOR_INTERNAL void MappingInsert(size_t size, int& firstLevel, int& secondLevel)
{
    if (size < kSmallBlockSize)
    {
        firstLevel = 0;
        secondLevel = static_cast<int>(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    const int highest = HighestBit(size);
    firstLevel = highest - (kFirstLevelShift - 1);
    secondLevel = static_cast<int>((size >> (highest - kSecondLevelBits)) ^ (size_t(1) << kSecondLevelBits));
    if (firstLevel >= kFirstLevelCount)
    {
        firstLevel = kFirstLevelCount - 1;
        secondLevel = kSecondLevelCount - 1;
    }
}

// The first class whose every block fits the request; firstLevel may end up
// past the last class, meaning that nothing can.
ORVIX_ALLOCATOR_INTERNAL void MappingSearch(size_t size, int& firstLevel, int& secondLevel)
{
    if (size >= kSecondLevelCount)
        size += (size_t(1) << (HighestBit(size) - kSecondLevelBits)) - 1;
    if (size < kSmallBlockSize)
    {
        firstLevel = 0;
        secondLevel = static_cast<int>(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    const int highest = HighestBit(size);
    firstLevel = highest - (kFirstLevelShift - 1);
    secondLevel = static_cast<int>((size >> (highest - kSecondLevelBits)) ^ (size_t(1) << kSecondLevelBits));
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* SearchSuitableBlock(TlsfControl* control, int& firstLevel, int& secondLevel)
{
    uint32_t secondLevelMap = control->secondLevelBitmaps[firstLevel] & (~0u << secondLevel);
    if (secondLevelMap == 0)
    {
        const uint32_t firstLevelMap = control->firstLevelBitmap & (~0u << (firstLevel + 1));
        if (firstLevelMap == 0)
            return nullptr;
        firstLevel = LowestBit(firstLevelMap);
        secondLevelMap = control->secondLevelBitmaps[firstLevel];
    }
    secondLevel = LowestBit(secondLevelMap);
    return control->blocks[firstLevel][secondLevel];
}

ORVIX_ALLOCATOR_INTERNAL void RemoveFreeBlock(TlsfControl* control, TlsfBlock* block, int firstLevel, int secondLevel)
{
    TlsfBlock* const nullBlock = &control->nullBlock;
    TlsfBlock* previous = block->previousFree;
    TlsfBlock* next = block->nextFree;
    // The null block's own links keep pointing at itself.
    if (next != nullBlock)
        next->previousFree = previous;
    if (previous != nullBlock)
        previous->nextFree = next;

    if (control->blocks[firstLevel][secondLevel] == block)
    {
        control->blocks[firstLevel][secondLevel] = next;
        if (next == nullBlock)
        {
            control->secondLevelBitmaps[firstLevel] &= ~(1u << secondLevel);
            if (control->secondLevelBitmaps[firstLevel] == 0)
                control->firstLevelBitmap &= ~(1u << firstLevel);
        }
    }
}

ORVIX_ALLOCATOR_INTERNAL void InsertFreeBlock(TlsfControl* control, TlsfBlock* block, int firstLevel, int secondLevel)
{
    TlsfBlock* const nullBlock = &control->nullBlock;
    TlsfBlock* current = control->blocks[firstLevel][secondLevel];
    block->nextFree = current;
    block->previousFree = nullBlock;
    if (current != nullBlock)
        current->previousFree = block;
    control->blocks[firstLevel][secondLevel] = block;
    control->firstLevelBitmap |= 1u << firstLevel;
    control->secondLevelBitmaps[firstLevel] |= 1u << secondLevel;
}

ORVIX_ALLOCATOR_INTERNAL void RemoveBlock(TlsfControl* control, TlsfBlock* block)
{
    int firstLevel, secondLevel;
    MappingInsert(SizeOf(block), firstLevel, secondLevel);
    RemoveFreeBlock(control, block, firstLevel, secondLevel);
}

ORVIX_ALLOCATOR_INTERNAL void InsertBlock(TlsfControl* control, TlsfBlock* block)
{
    int firstLevel, secondLevel;
    MappingInsert(SizeOf(block), firstLevel, secondLevel);
    InsertFreeBlock(control, block, firstLevel, secondLevel);
}

ORVIX_ALLOCATOR_INTERNAL bool CanSplit(const TlsfBlock* block, size_t size)
{
    return SizeOf(block) >= sizeof(TlsfBlock) + size;
}

// Cuts block at size usable bytes; the rest becomes a free block (not yet in
// a list) whose previous-free bit the caller sets.
ORVIX_ALLOCATOR_INTERNAL TlsfBlock* Split(TlsfBlock* block, size_t size)
{
    TlsfBlock* remaining = BlockAt(UsableOf(block), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    const size_t remainingSize = SizeOf(block) - (size + kBlockHeaderOverhead);
    StoreSizeWord(remaining, remainingSize);
    SetSize(block, size);
    MarkFree(remaining);
    return remaining;
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* Absorb(TlsfBlock* previous, TlsfBlock* block)
{
    SetSize(previous, SizeOf(previous) + SizeOf(block) + kBlockHeaderOverhead);
    LinkNext(previous);
    return previous;
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* MergePrevious(TlsfControl* control, TlsfBlock* block)
{
    if (!IsPreviousFree(block))
        return block;
    TlsfBlock* previous = block->previousPhysical;
    RemoveBlock(control, previous);
    return Absorb(previous, block);
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* MergeNext(TlsfControl* control, TlsfBlock* block)
{
    TlsfBlock* next = NextPhysical(block);
    if (!IsFree(next))
        return block;
    RemoveBlock(control, next);
    return Absorb(block, next);
}

// block is free and out of its list; the cut-off tail goes back to the lists.
ORVIX_ALLOCATOR_INTERNAL void TrimFree(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    TlsfBlock* remaining = Split(block, size);
    LinkNext(block);
    SetPreviousFreeBit(remaining, true);
    InsertBlock(control, remaining);
}

// block is in use; the cut-off tail merges with a free successor.
ORVIX_ALLOCATOR_INTERNAL void TrimUsed(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    TlsfBlock* remaining = Split(block, size);
    SetPreviousFreeBit(remaining, false);
    remaining = MergeNext(control, remaining);
    InsertBlock(control, remaining);
}

// Returns the front gap of a free block to the lists; answers the block that
// now starts at the aligned address.
ORVIX_ALLOCATOR_INTERNAL TlsfBlock* TrimFreeLeading(TlsfControl* control, TlsfBlock* block, size_t gap)
{
    if (!CanSplit(block, gap - kBlockHeaderOverhead))
        return block;
    TlsfBlock* remaining = Split(block, gap - kBlockHeaderOverhead);
    SetPreviousFreeBit(remaining, true);
    LinkNext(block);
    InsertBlock(control, block);
    return remaining;
}

ORVIX_ALLOCATOR_INTERNAL TlsfBlock* LocateFree(TlsfControl* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int firstLevel, secondLevel;
    MappingSearch(size, firstLevel, secondLevel);
    if (firstLevel >= kFirstLevelCount)
        return nullptr;
    TlsfBlock* block = SearchSuitableBlock(control, firstLevel, secondLevel);
    if (block != nullptr)
        RemoveFreeBlock(control, block, firstLevel, secondLevel);
    return block;
}

ORVIX_ALLOCATOR_INTERNAL void* PrepareUsed(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TrimFree(control, block, size);
    MarkUsed(block);
    return UsableOf(block);
}

// 0 for a refused size; otherwise a multiple of the alignment, at least the smallest block.
ORVIX_ALLOCATOR_INTERNAL size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kTlsfMaximumBlockSize)
        return 0;
    const size_t aligned = RoundUpToMultiple(size, align);
    if (aligned >= kTlsfMaximumBlockSize)
        return 0;
    return aligned < kTlsfMinimumBlockSize ? kTlsfMinimumBlockSize : aligned;
}

void PrintToStandardOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
ORVIX_ALLOCATOR_INTERNAL void PrintToStandardOutput(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (length <= 0)
        return;
    size_t remaining = static_cast<size_t>(length) < sizeof(text) ? static_cast<size_t>(length) : sizeof(text) - 1;
    const char* cursor = text;
    while (remaining > 0)
    {
        const ssize_t written = write(STDOUT_FILENO, cursor, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        cursor += written;
        remaining -= static_cast<size_t>(written);
    }
}

ORVIX_ALLOCATOR_INTERNAL void PrintBlock(void* ptr, size_t size, int used, void*)
{
    PrintToStandardOutput("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned>(size),
                          static_cast<void*>(BlockOf(ptr)));
}
} // namespace

ORVIX_ALLOCATOR_INTERNAL tlsf_t tlsf_create(void* memory, size_t bytes)
{
    const size_t poolBytes = bytes > kTlsfPoolOverhead ? (bytes - kTlsfPoolOverhead) & ~(kGranule - 1) : 0;
    if (memory == nullptr || poolBytes < kTlsfMinimumBlockSize || poolBytes > kTlsfMaximumBlockSize)
    {
        PrintToStandardOutput("tlsf_create: Pool size must be at least %d bytes.\n",
                              static_cast<int>(kTlsfMinimumPoolBytes));
        return nullptr;
    }

    TlsfControl* control = static_cast<TlsfControl*>(memory);
    control->nullBlock.previousPhysical = nullptr;
    StoreSizeWord(&control->nullBlock, 0);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.previousFree = &control->nullBlock;
    control->firstLevelBitmap = 0;
    for (int firstLevel = 0; firstLevel < kFirstLevelCount; ++firstLevel)
    {
        control->secondLevelBitmaps[firstLevel] = 0;
        for (int secondLevel = 0; secondLevel < kSecondLevelCount; ++secondLevel)
            control->blocks[firstLevel][secondLevel] = &control->nullBlock;
    }

    // The first block's previous link would overlap the control structure; it
    // is never touched, because nothing precedes the first block.
    TlsfBlock* block = FirstBlock(control);
    StoreSizeWord(block, poolBytes | kBlockFreeBit);
    InsertBlock(control, block);

    TlsfBlock* sentinel = LinkNext(block);
    StoreSizeWord(sentinel, kPreviousFreeBit);
    return control;
}

void tlsf_destroy(tlsf_t) {}

ORVIX_ALLOCATOR_INTERNAL void* tlsf_malloc(tlsf_t control, size_t size)
{
    const size_t adjusted = AdjustRequestSize(size, kGranule);
    return PrepareUsed(control, LocateFree(control, adjusted), adjusted);
}

namespace
{
// tailRoom is what the search asks beyond the aligned block and its gap.
ORVIX_ALLOCATOR_INTERNAL void* AllocateAligned(tlsf_t control, size_t align, size_t size, size_t tailRoom)
{
    const size_t adjusted = AdjustRequestSize(size, kGranule);
    if (adjusted == 0)
        return nullptr;
    if (align <= kGranule)
    {
        if (adjusted + tailRoom >= kTlsfMaximumBlockSize)
            return nullptr;
        return PrepareUsed(control, LocateFree(control, adjusted + tailRoom), adjusted);
    }

    // Room for the worst gap in front of the aligned start, which must itself
    // become a whole free block.
    const size_t gapMinimum = sizeof(TlsfBlock);
    if (adjusted + align + gapMinimum + tailRoom >= kTlsfMaximumBlockSize)
        return nullptr;
    const size_t sizeWithGap = RoundUpToMultiple(adjusted + align + gapMinimum + tailRoom, align);
    if (sizeWithGap >= kTlsfMaximumBlockSize)
        return nullptr;

    TlsfBlock* block = LocateFree(control, sizeWithGap);
    if (block == nullptr)
        return nullptr;

    const uintptr_t start = reinterpret_cast<uintptr_t>(UsableOf(block));
    uintptr_t aligned = RoundUpToMultiple(start, align);
    size_t gap = static_cast<size_t>(aligned - start);
    if (gap != 0 && gap < gapMinimum)
    {
        const size_t gapRemain = gapMinimum - gap;
        const size_t offset = gapRemain > align ? gapRemain : align;
        aligned = RoundUpToMultiple(aligned + offset, align);
        gap = static_cast<size_t>(aligned - start);
    }
    if (gap != 0)
        block = TrimFreeLeading(control, block, gap);
    return PrepareUsed(control, block, adjusted);
}
} // namespace

ORVIX_ALLOCATOR_INTERNAL void* tlsf_memalign(tlsf_t control, size_t align, size_t size)
{
    return AllocateAligned(control, align, size, 0);
}

ORVIX_ALLOCATOR_INTERNAL void* tlsf_memalign_exact(tlsf_t control, size_t align, size_t size)
{
    // A tail of a whole smallest block always splits off (CanSplit).
    return AllocateAligned(control, align, size, sizeof(TlsfBlock));
}

ORVIX_ALLOCATOR_INTERNAL void tlsf_free(tlsf_t control, void* ptr)
{
    if (ptr == nullptr)
        return;
    TlsfBlock* block = BlockOf(ptr);
    MarkFree(block);
    block = MergePrevious(control, block);
    block = MergeNext(control, block);
    InsertBlock(control, block);
}

ORVIX_ALLOCATOR_INTERNAL void* tlsf_realloc(tlsf_t control, void* ptr, size_t size)
{
    return tlsf_memalign_realloc(control, ptr, kGranule, size);
}

ORVIX_ALLOCATOR_INTERNAL void* tlsf_memalign_realloc(tlsf_t control, void* ptr, size_t align, size_t size)
{
    if (ptr == nullptr)
        return tlsf_memalign(control, align, size);
    if (size == 0)
    {
        tlsf_free(control, ptr);
        return nullptr;
    }

    TlsfBlock* block = BlockOf(ptr);
    const size_t current = SizeOf(block);
    const size_t adjusted = AdjustRequestSize(size, kGranule);
    const bool isAligned = RoundUpToMultiple(reinterpret_cast<uintptr_t>(ptr), align) == reinterpret_cast<uintptr_t>(ptr);

    bool inPlace = false;
    if (adjusted != 0 && isAligned)
    {
        if (adjusted > current)
        {
            TlsfBlock* next = NextPhysical(block);
            if (IsFree(next) && current + SizeOf(next) + kBlockHeaderOverhead >= adjusted)
            {
                MergeNext(control, block);
                MarkUsed(block);
                inPlace = true;
            }
        }
        else
        {
            inPlace = true;
        }
    }

    if (inPlace)
    {
        TrimUsed(control, block, adjusted);
        return ptr;
    }

    void* moved = tlsf_memalign(control, align, size);
    if (moved == nullptr)
        return nullptr;
    // The copy is checked even here: both sides must be addressable for it.
    const size_t copied = size < current ? size : current;
    UnpoisonMemory(moved, copied);
    UnpoisonMemory(ptr, copied);
    std::memcpy(moved, ptr, copied);
    tlsf_free(control, ptr);
    return moved;
}

ORVIX_ALLOCATOR_INTERNAL size_t tlsf_block_size(const void* ptr)
{
    return ptr != nullptr ? SizeOf(BlockOf(ptr)) : 0;
}

ORVIX_ALLOCATOR_INTERNAL int tlsf_check(tlsf_t control)
{
    int status = 0;
    auto insist = [&status](bool condition) {
        if (!condition)
            --status;
    };

    for (int firstLevel = 0; firstLevel < kFirstLevelCount; ++firstLevel)
    {
        for (int secondLevel = 0; secondLevel < kSecondLevelCount; ++secondLevel)
        {
            const uint32_t firstLevelMap = control->firstLevelBitmap & (1u << firstLevel);
            const uint32_t secondLevelList = control->secondLevelBitmaps[firstLevel];
            const uint32_t secondLevelMap = secondLevelList & (1u << secondLevel);
            const TlsfBlock* block = control->blocks[firstLevel][secondLevel];

            if (firstLevelMap == 0)
                insist(secondLevelMap == 0);
            if (secondLevelMap == 0)
            {
                insist(block == &control->nullBlock);
                continue;
            }
            insist(secondLevelList != 0);
            insist(block != &control->nullBlock);
            while (block != &control->nullBlock)
            {
                insist(IsFree(block));
                insist(!IsPreviousFree(block));
                insist(!IsFree(NextPhysical(block)));
                insist(IsPreviousFree(NextPhysical(block)));
                insist(SizeOf(block) >= kTlsfMinimumBlockSize);
                int blockFirstLevel, blockSecondLevel;
                MappingInsert(SizeOf(block), blockFirstLevel, blockSecondLevel);
                insist(blockFirstLevel == firstLevel && blockSecondLevel == secondLevel);
                block = block->nextFree;
            }
        }
    }

    // The physical chain: every previous-free bit matches its neighbour, and
    // a free block's successor links back to it.
    bool previousFree = false;
    TlsfBlock* block = FirstBlock(control);
    while (SizeOf(block) != 0)
    {
        insist(IsPreviousFree(block) == previousFree);
        insist(SizeOf(block) >= kTlsfMinimumBlockSize && SizeOf(block) % kGranule == 0);
        if (IsFree(block))
        {
            insist(!previousFree);
            insist(NextPhysical(block)->previousPhysical == block);
        }
        previousFree = IsFree(block);
        block = NextPhysical(block);
    }
    insist(IsPreviousFree(block) == previousFree);
    insist(!IsFree(block));
    return status;
}

ORVIX_ALLOCATOR_INTERNAL void tlsf_walk_pool(tlsf_t control, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    TlsfBlock* block = FirstBlock(control);
    while (SizeOf(block) != 0)
    {
        walker(UsableOf(block), SizeOf(block), !IsFree(block), user);
        block = NextPhysical(block);
    }
}
