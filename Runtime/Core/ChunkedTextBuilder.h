#pragma once
// Assembles long generated texts in fixed-size chunks: text already written
// is never moved or copied again.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

struct TextChunk
{
    char* text;
    uint64_t used;
    uint64_t capacity;
};

class ChunkedTextBuilder
{
public:
    explicit ChunkedTextBuilder(size_t chunkSize, MemoryLabel label = kMemString);
    ChunkedTextBuilder(const ChunkedTextBuilder&) = delete;
    ChunkedTextBuilder& operator=(const ChunkedTextBuilder&) = delete;
    ~ChunkedTextBuilder();

    // False when a chunk could not be allocated; the bytes before it stay.
    bool Append(const char* text);
    bool AppendBytes(const char* bytes, size_t count);
    bool Append(uint8_t value);
    bool Append(uint16_t value);
    bool Append(uint32_t value);
    bool Append(int8_t value);
    bool Append(int16_t value);
    bool Append(int32_t value);
    bool Append(int64_t value);
    bool Append(uint64_t value);
    bool Append(float value);
    bool Append(double value);

    const dynamic_array<TextChunk>& GetChunks() const { return m_Chunks; }
    size_t GetChunkSize() const { return m_ChunkSize; }
    size_t GetLength() const;

private:
    bool AppendText(const class EngineString& text);
    TextChunk* AddChunk();

    size_t m_ChunkSize;
    dynamic_array<TextChunk> m_Chunks;
};
