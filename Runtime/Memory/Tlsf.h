#pragma once

// Two-level segregated-fit pools: constant-time allocation and freeing with
// immediate coalescing inside one block of memory. The control structure sits
// at the start of that memory and the managed blocks follow it. The dynamic
// heap manages each of its pools with these calls; they take no lock.

#include "Runtime/Memory/AsanPoisoning.h"

#include <cstddef>

struct TlsfControl;
using tlsf_t = TlsfControl*;

// Every pool spends this much on the control structure and two size words.
inline constexpr size_t kTlsfPoolOverhead = 6552;
// The smallest and the largest usable block.
inline constexpr size_t kTlsfMinimumBlockSize = 24;
inline constexpr size_t kTlsfMaximumBlockSize = size_t(1) << 32;
// The smallest memory tlsf_create accepts.
inline constexpr size_t kTlsfMinimumPoolBytes = kTlsfPoolOverhead + kTlsfMinimumBlockSize;

// Builds the control structure at memory and one free block covering the rest.
// Prints "tlsf_create: Pool size must be at least 6576 bytes.\n" and answers
// null when the rest is below 24 bytes or above 2^32.
tlsf_t tlsf_create(void* memory, size_t bytes);
// Nothing to release: the owner frees the memory.
void tlsf_destroy(tlsf_t control);

void* tlsf_malloc(tlsf_t control, size_t size);
// A block of at least size usable bytes at a multiple of align; null when none fits.
void* tlsf_memalign(tlsf_t control, size_t align, size_t size);
// The same, but the block's usable size is exactly size rounded up to 8 (and
// to the smallest block): the search asks room for the tail too, so that it
// always splits off. For blocks kept by size, which a few bytes more would
// put in no size's list.
void* tlsf_memalign_exact(tlsf_t control, size_t align, size_t size);
void tlsf_free(tlsf_t control, void* ptr);
void* tlsf_realloc(tlsf_t control, void* ptr, size_t size);
// Resizes in place when the block is aligned and can shrink or absorb its free
// successor; otherwise moves it. On failure null, with ptr untouched.
void* tlsf_memalign_realloc(tlsf_t control, void* ptr, size_t align, size_t size);

// The usable size of a block; 0 for null.
size_t tlsf_block_size(const void* ptr);
// The same for a block known to be handed out, read in place: the size word
// 8 bytes before the block, less its two flag bits.
ORVIX_ALLOCATOR_INTERNAL inline size_t TlsfUsedBlockSize(const void* ptr)
{
    return __atomic_load_n(reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - sizeof(size_t)),
                           __ATOMIC_RELAXED) &
           ~size_t(3);
}

// 0 when bitmaps, free lists and the physical chain agree; otherwise minus the
// number of failed conditions.
int tlsf_check(tlsf_t control);

using tlsf_walker = void (*)(void* ptr, size_t size, int used, void* user);
// Visits every block from the first to the one before the sentinel. Without a
// walker each block is printed as "\t%p %s size: %x (%p)\n".
void tlsf_walk_pool(tlsf_t control, tlsf_walker walker, void* user);
