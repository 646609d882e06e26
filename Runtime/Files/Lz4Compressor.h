#pragma once
// Whole-block LZ4 compression; this back end has no streamed compression.
#include "Runtime/Files/Compressor.h"

class Lz4Compressor : public Compressor
{
public:
    int32_t GetCompressionType() const override { return kCompressionLz4; }
    // 0 when the size read as unsigned exceeds LZ4's input limit 0x7E000000.
    int64_t GetMaxCompressedSize(int32_t sourceSize) const override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                  int32_t setting) override;
    bool CreateStreamState(void** state, int32_t setting) override;
    void DestroyStreamState(void* state) override;
    bool CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                        uint64_t* destinationSize, bool noMoreInput) override;
};
