#pragma once
// One-shot decoding of raw LZ4 blocks (kinds 2 and 3); no streamed decoding.
#include "Runtime/Files/Archive/Decompressor.h"

class LZ4Decompressor final : public Decompressor
{
public:
    CompressionKind GetKind() const override { return kCompressionLZ4; }
    // LZ4's safe decoder: never reads or writes outside the two buffers.
    // srcSize is left as it is.
    bool Decompress(const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize) override;
    bool CreateStreamState(void** state) override;
    void DestroyStreamState(void* state) override;
    bool DecompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                          bool finish) override;
};
