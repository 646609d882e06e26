#pragma once
// Tells AddressSanitizer which bytes of the engine's own pools a caller may
// touch: free memory, headers and the slack past a block's requested size are
// poisoned, a handed-out block is addressable for exactly its requested size.
// Outside sanitizer builds every helper is empty and nothing changes.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ORVIX_ASAN_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIX_ASAN_POISONING 1
#endif
#endif

#if defined(ORVIX_ASAN_POISONING)
#include <sanitizer/asan_interface.h>
// For the few allocator functions that read and write their own headers and
// free lists inside poisoned memory.
#define ORVIX_ALLOCATOR_INTERNAL __attribute__((no_sanitize_address))
#else
#define ORVIX_ALLOCATOR_INTERNAL
#endif

inline void PoisonMemory(const void* address, size_t size)
{
#if defined(ORVIX_ASAN_POISONING)
    if (address != nullptr && size != 0)
        ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

inline void UnpoisonMemory(const void* address, size_t size)
{
#if defined(ORVIX_ASAN_POISONING)
    if (address != nullptr && size != 0)
        ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

// A handed-out block: its requested bytes addressable, the rest of its room poisoned.
inline void ExposeBlock(const void* block, size_t requested, size_t room)
{
    if (room > requested)
        PoisonMemory(static_cast<const char*>(block) + requested, room - requested);
    UnpoisonMemory(block, requested);
}
