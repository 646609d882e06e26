#include "Runtime/Files/Archive/LZ4Decompressor.h"

#include <lz4.h>

namespace
{
constexpr uint64_t kLargestSourceSize = 0x7FFFFFFFu;
constexpr uint64_t kLargestRoom = 0x7FFFFFFEu;
} // namespace

bool LZ4Decompressor::Decompress(const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize)
{
    if (*srcSize >= kLargestSourceSize || *dstSize > kLargestRoom)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(src), static_cast<char*>(dst),
                                             static_cast<int>(*srcSize), static_cast<int>(*dstSize));
    *dstSize = produced > 0 ? static_cast<uint64_t>(produced) : 0;
    return produced > 0;
}

bool LZ4Decompressor::CreateStreamState(void** state)
{
    (void)state;
    return false;
}

void LZ4Decompressor::DestroyStreamState(void* state)
{
    (void)state;
}

bool LZ4Decompressor::DecompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                                       bool finish)
{
    (void)state;
    (void)src;
    (void)srcSize;
    (void)dst;
    (void)dstSize;
    (void)finish;
    return false;
}
