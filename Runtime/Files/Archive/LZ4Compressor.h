#pragma once
// Whole-block LZ4 compression (LZ4's raw block format, no frame); this back
// end has no streamed compression.
#include "Runtime/Files/Archive/Compressor.h"

class LZ4Compressor final : public Compressor
{
public:
    CompressionKind GetKind() const override { return kCompressionLZ4; }
    // LZ4's bound; 0 above LZ4's input limit of 2,113,929,216 bytes.
    uint64_t GetMaxCompressedSize(uint64_t size) const override;
    // The level is ignored: LZ4's default compression.
    bool Compress(const void* src, uint64_t srcSize, void* dst, uint64_t* dstSize, int level) override;
    bool CreateStreamState(void** state, int level) override;
    void DestroyStreamState(void* state) override;
    bool CompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                        bool finish) override;
};
