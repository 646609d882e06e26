#pragma once
// The compression back end of the archive writer, chosen by compression kind.
#include <cstdint>

#include "Runtime/Files/Archive/CompressionKind.h"
#include "Runtime/Memory/MemoryLabel.h"

class Compressor
{
public:
    virtual ~Compressor() = default;
    virtual CompressionKind GetKind() const = 0;
    virtual uint64_t GetMaxCompressedSize(uint64_t size) const = 0;
    // dstSize holds the room in dst on entry and the bytes written on return.
    virtual bool Compress(const void* src, uint64_t srcSize, void* dst, uint64_t* dstSize, int level) = 0;
    virtual bool CreateStreamState(void** state, int level) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    // On return srcSize is the input consumed and dstSize the output produced.
    virtual bool CompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                                bool finish) = 0;
};

// Kind 0 gives null silently (no compression); kind 2 an LZ4Compressor under
// the label; any other kind is reported and gives null.
Compressor* CreateCompressor(CompressionKind kind, MemoryLabel label);
// Deletes what CreateCompressor made, under the same label.
void DestroyCompressor(Compressor* compressor, MemoryLabel label);
