#include "Runtime/Files/Archive/LZMADecompressor.h"

#include <lzma/LzmaDec.h>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
void* LzmaAllocate(void* allocator, size_t size)
{
    (void)allocator;
    // A corrupt property word can ask for a large dictionary: fail quietly.
    return AllocateMemory(size, 16, kMemFile, kAllocateMayFail, "", __LINE__);
}

void LzmaFree(void* allocator, void* address)
{
    (void)allocator;
    if (address != nullptr)
        FreeMemory(address, kMemFile);
}

ISzAlloc g_LzmaAllocator = {&LzmaAllocate, &LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool initialised;
};

void ResetStreamState(LzmaStreamState* state)
{
    LzmaDec_Construct(&state->decoder);
    state->initialised = false;
}

void FreeDecoderMemory(LzmaStreamState* state)
{
    if (state->decoder.probs != nullptr || state->decoder.dic != nullptr)
        LzmaDec_Free(&state->decoder, &g_LzmaAllocator);
}
} // namespace

bool LZMADecompressor::Decompress(const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize)
{
    if (*srcSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* bytes = static_cast<const Byte*>(src);
    SizeT inLength = static_cast<SizeT>(*srcSize - LZMA_PROPS_SIZE);
    SizeT outLength = static_cast<SizeT>(*dstSize);
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDecode(static_cast<Byte*>(dst), &outLength, bytes + LZMA_PROPS_SIZE, &inLength, bytes,
                                   LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
    *srcSize = static_cast<uint64_t>(inLength) + LZMA_PROPS_SIZE;
    *dstSize = static_cast<uint64_t>(outLength);
    return result == SZ_OK;
}

bool LZMADecompressor::CreateStreamState(void** state)
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(*state);
    if (stream == nullptr)
    {
        stream = static_cast<LzmaStreamState*>(
            AllocateMemory(sizeof(LzmaStreamState), 16, kMemFile, kAllocateMayFail, "", __LINE__));
        if (stream == nullptr)
            return false;
        *state = stream;
    }
    else
    {
        FreeDecoderMemory(stream);
    }
    ResetStreamState(stream);
    return true;
}

void LZMADecompressor::DestroyStreamState(void* state)
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return;
    FreeDecoderMemory(stream);
    FreeMemory(stream, kMemFile);
}

bool LZMADecompressor::DecompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                                        bool finish)
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(src);
    Byte* output = static_cast<Byte*>(dst);
    const uint64_t inputSize = *srcSize;
    const uint64_t room = *dstSize;
    uint64_t consumed = 0;
    uint64_t produced = 0;
    if (!stream->initialised)
    {
        if (inputSize < LZMA_PROPS_SIZE)
            return false;
        if (LzmaDec_Allocate(&stream->decoder, input, LZMA_PROPS_SIZE, &g_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->decoder);
        stream->initialised = true;
        consumed = LZMA_PROPS_SIZE;
    }
    while (produced < room)
    {
        SizeT outLength = static_cast<SizeT>(room - produced);
        SizeT inLength = static_cast<SizeT>(inputSize - consumed);
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const SRes result = LzmaDec_DecodeToBuf(&stream->decoder, output + produced, &outLength, input + consumed,
                                                &inLength, finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (result != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // No progress with input and room left: nothing more can come of this call.
        if (inLength == 0 && outLength == 0)
            break;
    }
    *srcSize = consumed;
    *dstSize = produced;
    return true;
}
