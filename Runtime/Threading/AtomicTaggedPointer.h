#pragma once

// The {pointer, tag} word of the lock-free containers and its 16-byte
// compare-exchange. Header-only so that allocators below the threading
// library can keep lock-free free lists.

#include <cstdint>

#if !defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#error "The lock-free containers need a 16-byte compare-exchange: build with -mcx16"
#endif

// Every successful change increments the tag, so a pointer that left and came
// back is not mistaken for the one observed before (ABA).
struct alignas(16) TaggedPointer
{
    void* pointer;
    std::uint64_t tag;
};
static_assert(sizeof(TaggedPointer) == 16);

namespace TaggedPointerDetail
{
// may_alias: the builtin works on a 128-bit integer laid over the struct.
typedef unsigned __int128 __attribute__((may_alias)) Word128;

inline Word128 ToWord(const TaggedPointer& value)
{
    return static_cast<Word128>(reinterpret_cast<std::uintptr_t>(value.pointer)) |
           (static_cast<Word128>(value.tag) << 64);
}

inline TaggedPointer FromWord(Word128 word)
{
    return TaggedPointer{reinterpret_cast<void*>(static_cast<std::uintptr_t>(word)),
                         static_cast<std::uint64_t>(word >> 64)};
}
} // namespace TaggedPointerDetail

// Reads both halves with 8-byte atomic loads. The pair may be torn; a torn
// snapshot only makes the following compare-exchange fail and retry.
// Acquire on the pointer half: whatever was written into a node before it was
// published through this word is visible once the pointer is seen.
inline TaggedPointer LoadTaggedPointer(const TaggedPointer* target)
{
    TaggedPointer result;
    result.tag = __atomic_load_n(&target->tag, __ATOMIC_RELAXED);
    result.pointer = __atomic_load_n(&target->pointer, __ATOMIC_ACQUIRE);
    return result;
}

// Plain-store form for a word nobody else can see yet (construction).
inline void InitializeTaggedPointer(TaggedPointer* target, void* pointer, std::uint64_t tag)
{
    __atomic_store_n(&target->pointer, pointer, __ATOMIC_RELAXED);
    __atomic_store_n(&target->tag, tag, __ATOMIC_RELAXED);
}

// One lock cmpxchg16b (a full barrier). On failure `expected` receives the
// value found, so the caller's retry needs no second load.
inline bool CompareExchangeTaggedPointer(TaggedPointer* target, TaggedPointer& expected, const TaggedPointer& desired)
{
    using namespace TaggedPointerDetail;
    const Word128 expectedWord = ToWord(expected);
    const Word128 found =
        __sync_val_compare_and_swap(reinterpret_cast<Word128*>(target), expectedWord, ToWord(desired));
    if (found == expectedWord)
        return true;
    expected = FromWord(found);
    return false;
}

// Stores a word that only its owner changes while stale readers may still
// compare-exchange it (a recycled job bundle's head). ThreadSanitizer runs
// 16-byte exchanges under a lock of its own as a plain read and write, so an
// 8-byte store landing between the two would be lost: under it the store goes
// through the exchange as well.
inline void StoreTaggedPointer(TaggedPointer* target, void* pointer, std::uint64_t tag)
{
#if defined(__SANITIZE_THREAD__)
    TaggedPointer observed = LoadTaggedPointer(target);
    while (!CompareExchangeTaggedPointer(target, observed, TaggedPointer{pointer, tag}))
    {
    }
#else
    __atomic_store_n(&target->pointer, pointer, __ATOMIC_RELAXED);
    __atomic_store_n(&target->tag, tag, __ATOMIC_RELAXED);
#endif
}
