#include "Runtime/Files/Archive/LZ4Compressor.h"

#include <lz4.h>

namespace
{
constexpr uint64_t kLz4MaxInputSize = 0x7E000000u;
// Sizes from here on do not fit LZ4's int arguments.
constexpr uint64_t kLargestAcceptedSize = 0x7FFFFFFFu;
} // namespace

uint64_t LZ4Compressor::GetMaxCompressedSize(uint64_t size) const
{
    if (size > kLz4MaxInputSize)
        return 0;
    return size + size / 255 + 16;
}

bool LZ4Compressor::Compress(const void* src, uint64_t srcSize, void* dst, uint64_t* dstSize, int level)
{
    (void)level;
    if (srcSize >= kLargestAcceptedSize || *dstSize >= kLargestAcceptedSize)
        return false;
    // LZ4 writes nothing beyond the room and answers 0 when the block does not fit.
    const int written = LZ4_compress_default(static_cast<const char*>(src), static_cast<char*>(dst),
                                             static_cast<int>(srcSize), static_cast<int>(*dstSize));
    *dstSize = written > 0 ? static_cast<uint64_t>(written) : 0;
    return written > 0;
}

bool LZ4Compressor::CreateStreamState(void** state, int level)
{
    (void)state;
    (void)level;
    return false;
}

void LZ4Compressor::DestroyStreamState(void* state)
{
    (void)state;
}

bool LZ4Compressor::CompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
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
