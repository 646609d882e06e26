#pragma once
// SpookyHash V2, 128-bit form. hash1 and hash2 are the two seeds on entry and
// the two result words on return, so a Hash128 is built by chaining calls.
#include <cstddef>
#include <cstdint>

void SpookyHash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);
