/* The SDK's encoder sources from lzma-dev, compiled into test code only. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
/* Single-threaded match finder: the SDK's threaded one is not shipped. */
#define _7ZIP_ST
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
#pragma GCC diagnostic pop

#include <stdlib.h>

#include "Tests/Runtime/Files/Archive/LzmaTestEncoder.h"

static void* TestAllocate(void* allocator, size_t size)
{
    (void)allocator;
    return malloc(size);
}

static void TestFree(void* allocator, void* address)
{
    (void)allocator;
    free(address);
}

static ISzAlloc g_TestAllocator = {TestAllocate, TestFree};

size_t OrvixTestLzmaEncode(const void* src, size_t srcSize, void* dst, size_t dstCapacity, int writeEndMark,
                           unsigned dictionarySize)
{
    if (dstCapacity < LZMA_PROPS_SIZE)
        return 0;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dictionarySize;
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT streamSize = dstCapacity - LZMA_PROPS_SIZE;
    Byte* out = (Byte*)dst;
    const SRes result = LzmaEncode(out + LZMA_PROPS_SIZE, &streamSize, (const Byte*)src, srcSize, &props, out,
                                   &propsSize, writeEndMark, NULL, &g_TestAllocator, &g_TestAllocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
        return 0;
    return streamSize + LZMA_PROPS_SIZE;
}
