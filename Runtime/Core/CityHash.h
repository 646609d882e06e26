#pragma once
// CityHash64 v1.1: 64-bit keys of small records. Callers needing 32 bits keep the low half.
#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* data, size_t length);
