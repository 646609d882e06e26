#include "Runtime/Core/ChunkedTextBuilder.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/NumberText.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kChunkAlignment = 16;
}

ChunkedTextBuilder::ChunkedTextBuilder(size_t chunkSize, MemoryLabel label) : m_ChunkSize(chunkSize), m_Chunks(label) {}

ChunkedTextBuilder::~ChunkedTextBuilder()
{
    for (TextChunk& chunk : m_Chunks)
        FreeMemory(chunk.text, m_Chunks.GetMemoryLabel());
}

TextChunk* ChunkedTextBuilder::AddChunk()
{
    if (m_ChunkSize == 0)
        return nullptr; // a chunk that holds nothing would never let the text end
    char* text =
        static_cast<char*>(AllocateMemory(m_ChunkSize, kChunkAlignment, m_Chunks.GetMemoryLabel(), 0, "", __LINE__));
    if (text == nullptr)
        return nullptr;
    if (!m_Chunks.push_back(TextChunk{text, 0, m_ChunkSize}))
    {
        FreeMemory(text, m_Chunks.GetMemoryLabel());
        return nullptr;
    }
    return &m_Chunks.back();
}

bool ChunkedTextBuilder::AppendBytes(const char* bytes, size_t count)
{
    if (count == 0)
        return true;
    TextChunk* chunk = nullptr;
    if (!m_Chunks.empty() && m_Chunks.back().capacity != 0 && m_Chunks.back().used < m_Chunks.back().capacity)
        chunk = &m_Chunks.back();
    else
        chunk = AddChunk();
    while (chunk != nullptr)
    {
        const size_t room = static_cast<size_t>(chunk->capacity - chunk->used);
        const size_t taken = count < room ? count : room;
        std::memcpy(chunk->text + chunk->used, bytes, taken);
        chunk->used += taken;
        bytes += taken;
        count -= taken;
        if (count == 0)
            return true;
        chunk = AddChunk();
    }
    return false;
}

bool ChunkedTextBuilder::Append(const char* text)
{
    return AppendBytes(text, std::strlen(text));
}

bool ChunkedTextBuilder::AppendText(const EngineString& text)
{
    return AppendBytes(text.c_str(), text.size());
}

bool ChunkedTextBuilder::Append(uint8_t value)
{
    return AppendText(UIntToString(value));
}

bool ChunkedTextBuilder::Append(uint16_t value)
{
    return AppendText(UIntToString(value));
}

bool ChunkedTextBuilder::Append(uint32_t value)
{
    return AppendText(UIntToString(value));
}

bool ChunkedTextBuilder::Append(int8_t value)
{
    return AppendText(IntToString(value));
}

bool ChunkedTextBuilder::Append(int16_t value)
{
    return AppendText(IntToString(value));
}

bool ChunkedTextBuilder::Append(int32_t value)
{
    return AppendText(IntToString(value));
}

bool ChunkedTextBuilder::Append(int64_t value)
{
    return AppendText(Int64ToString(value));
}

bool ChunkedTextBuilder::Append(uint64_t value)
{
    return AppendText(UInt64ToString(value));
}

bool ChunkedTextBuilder::Append(float value)
{
    return AppendText(DoubleToString(static_cast<double>(value)));
}

bool ChunkedTextBuilder::Append(double value)
{
    return AppendText(DoubleToString(value));
}

size_t ChunkedTextBuilder::GetLength() const
{
    size_t length = 0;
    for (const TextChunk& chunk : m_Chunks)
        length += static_cast<size_t>(chunk.used);
    return length;
}
