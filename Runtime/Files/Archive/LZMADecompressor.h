#pragma once
// LZMA decoding: whole blocks in one call, and streamed blocks decoded
// forward in pieces through a caller-held state. Input starts with the 5
// property bytes; the stream itself has no length field.
#include "Runtime/Files/Archive/Decompressor.h"

class LZMADecompressor final : public Decompressor
{
public:
    CompressionKind GetKind() const override { return kCompressionLZMA; }
    // A stream without an end mark ends when the room is full; the caller
    // compares the size produced with the size it expects.
    bool Decompress(const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize) override;
    bool CreateStreamState(void** state) override;
    void DestroyStreamState(void* state) override;
    // The first call of a state must hand in at least the 5 property bytes.
    bool DecompressStream(void* state, const void* src, uint64_t* srcSize, void* dst, uint64_t* dstSize,
                          bool finish) override;
};
