#pragma once
// The decoding side of the compression back ends, chosen by compression kind.
#include <cstdint>

#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Memory/MemoryLabel.h"

class Decompressor
{
public:
    virtual ~Decompressor() = default;
    virtual CompressionKind GetKind() const = 0;
    // One block in memory; dstSize is the room on entry and the bytes produced on return.
    virtual bool Decompress(const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize) = 0;
    // Creates the state, or resets an existing one.
    virtual bool CreateStreamState(void** state) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    // On return srcSize is the input consumed and dstSize the output produced.
    virtual bool DecompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                                  bool finish) = 0;
};

// Kind 0 gives null silently; kind 1 an LZMADecompressor; kinds 2 and 3 an
// LZ4Decompressor; any other kind is reported and gives null.
Decompressor* CreateDecompressor(CompressionKind kind, MemoryLabel label);
// Deletes what CreateDecompressor made, under the same label.
void DestroyDecompressor(Decompressor* decompressor, MemoryLabel label);
