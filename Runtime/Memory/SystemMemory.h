#pragma once

// C-library memory for the allocators' own pools, buffers, blocks and records.
// These reach the C library's own malloc family even in a program that links
// a malloc replacement (the benchmarks' peer allocators), so that no engine
// allocator is ever served by such a replacement. Under the sanitizers they
// are the ordinary calls, which the sanitizers must see. Blocks are 16-byte
// aligned.

#include <cstddef>

void* SystemMemoryAllocate(size_t size);
void* SystemMemoryAllocateZeroed(size_t size);
// On failure null, with ptr untouched.
void* SystemMemoryReallocate(void* ptr, size_t size);
void SystemMemoryFree(void* ptr);
