#pragma once
// The LZMA SDK's encoder, for tests and benchmarks only: makes the stored
// form of an LZMA block (5 property bytes, then the raw stream).
#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    // Bytes written into dst, or 0 when the encoder failed or dst was too small.
    size_t OrvixTestLzmaEncode(const void* src, size_t srcSize, void* dst, size_t dstCapacity, int writeEndMark,
                               unsigned dictionarySize);

#ifdef __cplusplus
}
#endif
