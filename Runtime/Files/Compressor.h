#pragma once
// The compression back end of the archive writer, chosen by compression type.
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

enum CompressionType : int32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
};

class Compressor
{
public:
    virtual ~Compressor() = default;
    virtual int32_t GetCompressionType() const = 0;
    virtual int64_t GetMaxCompressedSize(int32_t sourceSize) const = 0;
    // destinationSize holds the capacity on entry and the compressed size on success.
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                          int32_t setting) = 0;
    virtual bool CreateStreamState(void** state, int32_t setting) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    virtual bool CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                                uint64_t* destinationSize, bool noMoreInput) = 0;
};

// Type 0 gives null silently; type 2 an Lz4Compressor under the label; any
// other type is reported and gives null. Free with DestroyCompressor.
Compressor* CreateCompressor(int32_t type, MemoryLabel label);
void DestroyCompressor(Compressor* compressor, MemoryLabel label);
