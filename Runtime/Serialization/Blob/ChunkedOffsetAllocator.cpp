#include "Runtime/Serialization/Blob/ChunkedOffsetAllocator.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

ChunkedOffsetAllocator::ChunkedOffsetAllocator(MemoryLabel label, uint64_t chunkSize)
    : m_Label(label), m_ChunkSize(chunkSize == 0 ? 1 : chunkSize), m_Chunks(label)
{
    AddChunk(m_ChunkSize, 0);
}

ChunkedOffsetAllocator::~ChunkedOffsetAllocator()
{
    for (Chunk& chunk : m_Chunks)
        FreeMemory(chunk.pointer, m_Label);
    m_Chunks.FreeStorage();
}

void ChunkedOffsetAllocator::AddChunk(uint64_t size, uint64_t startOffset)
{
    void* block = AllocateMemory(static_cast<size_t>(size == 0 ? 1 : size), 16, m_Label, 0, "", __LINE__);
    if (block == nullptr)
        return;
    std::memset(block, 0, static_cast<size_t>(size == 0 ? 1 : size));
    Chunk chunk = {static_cast<uint8_t*>(block), startOffset, 0, size};
    if (!m_Chunks.push_back(chunk))
        FreeMemory(block, m_Label);
}

void* ChunkedOffsetAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (m_Chunks.empty())
        return nullptr;
    Chunk& last = m_Chunks.back();
    const uint64_t mask = alignment == 0 ? 0 : alignment - 1;
    const uint64_t pad = (0 - (last.startOffset + last.used)) & mask;
    if (last.used + pad + size < last.capacity)
    {
        void* result = last.pointer + last.used + pad;
        last.used += pad + size;
        return result;
    }
    // The padding stays in the old chunk so that the new one starts aligned;
    // what of it does not fit there opens the new chunk, so no chunk's used
    // size passes its capacity.
    const uint64_t room = last.capacity > last.used ? last.capacity - last.used : 0;
    const uint64_t kept = pad < room ? pad : room;
    const uint64_t lead = pad - kept;
    last.used += kept;
    const uint64_t needed = lead + size;
    const uint64_t wanted = needed > m_ChunkSize ? needed : m_ChunkSize;
    const uint64_t capacity = (wanted + m_ChunkSize - 1) / m_ChunkSize * m_ChunkSize;
    const uint64_t start = last.startOffset + last.used;
    const size_t before = m_Chunks.size();
    AddChunk(capacity, start);
    if (m_Chunks.size() == before)
        return nullptr;
    m_Chunks.back().used = needed;
    return m_Chunks.back().pointer + lead;
}

uint64_t ChunkedOffsetAllocator::OffsetOf(const void* p) const
{
    const auto* address = static_cast<const uint8_t*>(p);
    for (size_t i = m_Chunks.size(); i-- > 0;)
    {
        const Chunk& chunk = m_Chunks[i];
        if (chunk.pointer <= address && address <= chunk.pointer + chunk.used)
            return static_cast<uint64_t>(address - chunk.pointer) + chunk.startOffset;
    }
    return 0;
}

uint64_t ChunkedOffsetAllocator::TotalSize() const
{
    if (m_Chunks.empty())
        return 0;
    return m_Chunks.back().startOffset + m_Chunks.back().used;
}

uint64_t ChunkedOffsetAllocator::OffsetAfterChunk(int32_t index) const
{
    uint64_t sum = 0;
    for (int32_t i = 0; i <= index && static_cast<size_t>(i) < m_Chunks.size(); ++i)
        sum += m_Chunks[static_cast<size_t>(i)].used;
    return sum;
}

void ChunkedOffsetAllocator::CopyTo(void* destination) const
{
    auto* out = static_cast<uint8_t*>(destination);
    for (const Chunk& chunk : m_Chunks)
    {
        if (chunk.used != 0)
            std::memcpy(out, chunk.pointer, static_cast<size_t>(chunk.used));
        out += chunk.used;
    }
}

void ChunkedOffsetAllocator::CopyToArray(dynamic_array<uint8_t>& destination) const
{
    if (!destination.resize_uninitialized(static_cast<size_t>(TotalSize())))
        return;
    CopyTo(destination.data());
}
