#include "Runtime/Serialization/Blob/BlobWriter.h"

#include <algorithm>

namespace
{
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

bool PlatformUses64BitPointers(int32_t platform)
{
    return platform == kRunningPlayerPlatform || platform == 19 || platform == 24 || platform == 25;
}

void StoreBytes(uint8_t* destination, const void* value, uint64_t size, bool swap)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    if (!swap)
    {
        std::memcpy(destination, bytes, static_cast<size_t>(size));
        return;
    }
    for (uint64_t i = 0; i < size; ++i)
        destination[i] = bytes[size - 1 - i];
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform)
    : TransferVisitor(flags, kMemSerialization), m_Blob(&blob), m_TargetPlatform(targetPlatform),
      m_Uses64BitPointers(PlatformUses64BitPointers(targetPlatform)), m_SwapBytes((flags & kBlobSwapBytesFlag) != 0),
      m_Context(kMemSerialization)
{
}

void BlobWriter::GrowBlob(uint64_t size)
{
    const size_t old = m_Blob->size();
    if (size <= old)
        return;
    if (!m_Blob->resize_uninitialized(static_cast<size_t>(size)))
        return;
    std::memset(m_Blob->data() + old, 0, static_cast<size_t>(size) - old);
}

void BlobWriter::Reserve(uint64_t size, const void* source, uint64_t alignment)
{
    const uint64_t start = AlignUp(m_Blob->size(), alignment);
    ContextEntry entry = {start, 0, source, size};
    m_Context.push_back(entry);
    GrowBlob(start + size);
    m_ReserveNext = false;
}

void BlobWriter::PopRegion()
{
    if (!m_Context.empty())
        m_Context.pop_back();
}

void BlobWriter::Align(uint64_t alignment)
{
    if (m_Context.empty())
        return;
    ContextEntry& top = m_Context.back();
    top.position = AlignUp(top.start + top.position, alignment) - top.start;
}

void BlobWriter::WriteValue(const void* value, uint64_t size, uint64_t alignment)
{
    const bool reserved = m_ReserveNext;
    if (reserved)
        Reserve(size, value, alignment);
    Align(alignment);
    CheckReserved();
    ContextEntry& top = m_Context.back();
    const uint64_t at = top.start + top.position;
    // A region too small for what its structure writes grows the blob
    // rather than writing past it.
    GrowBlob(at + size);
    if (m_Blob->size() >= at + size)
        StoreBytes(m_Blob->data() + at, value, size, m_SwapBytes);
    top.position += size;
    if (reserved)
        PopRegion();
}

bool BlobWriter::BeginStructure(const void* source, uint64_t size, uint64_t alignment)
{
    if (!m_ReserveNext)
        return false;
    Reserve(AlignUp(size, alignment), source, alignment);
    return true;
}

void BlobWriter::WriteOffsetPointer(uint64_t position, int64_t value)
{
    const uint64_t width = m_Uses64BitPointers ? 8 : 4;
    GrowBlob(position + width);
    if (m_Blob->size() < position + width)
        return;
    if (m_Uses64BitPointers)
        StoreBytes(m_Blob->data() + position, &value, 8, m_SwapBytes);
    else
    {
        const int32_t narrow = static_cast<int32_t>(value);
        StoreBytes(m_Blob->data() + position, &narrow, 4, m_SwapBytes);
    }
}

void BlobWriter::TransferOffsetPtr(bool hasTarget, OffsetPtrRecord* record, uint64_t alignment)
{
    bool ownRegion = false;
    if (m_ReserveNext || m_Context.empty())
    {
        // A root pointer gets a region of its own.
        Reserve(8, nullptr, 8);
        ownRegion = true;
    }
    m_ReserveNext = hasTarget;
    const uint64_t sizeBefore = m_Blob->size();
    const uint64_t target = AlignUp(sizeBefore, alignment);
    ContextEntry& top = m_Context.back();
    const uint64_t pointer = top.start + top.position;
    const int64_t value = hasTarget ? static_cast<int64_t>(target) - static_cast<int64_t>(pointer) : 0;
    WriteOffsetPointer(pointer, value);
    if (record != nullptr)
    {
        if (hasTarget)
            *record = {pointer, target, sizeBefore};
        else
            *record = {kNullOffsetPtrRecord, kNullOffsetPtrRecord, kNullOffsetPtrRecord};
    }
    m_Context.back().position += m_Uses64BitPointers ? 8 : 4;
    if (ownRegion)
        PopRegion();
}

void BlobWriter::ReuseIdenticalData(const OffsetPtrRecord& record, uint64_t alignment)
{
    if (!m_ReuseIdenticalData || record.pointerPosition == kNullOffsetPtrRecord || record.targetPosition == 0)
        return;
    const uint64_t target = record.targetPosition;
    const uint64_t size = m_Blob->size();
    if (target > size)
        return;
    const uint64_t length = size - target;
    const uint64_t step = alignment == 0 ? 1 : alignment;
    const uint8_t* bytes = m_Blob->data();
    if (length == 0)
        return;
    const uint8_t first = bytes[target];
    for (uint64_t s = 0; s < target; s += step)
    {
        // Jump to the next candidate holding the first byte; the lowest
        // matching offset is still the one found.
        if (step == 1)
        {
            const void* hit = std::memchr(bytes + s, first, static_cast<size_t>(target - s));
            if (hit == nullptr)
                return;
            s = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - bytes);
        }
        else if (bytes[s] != first)
            continue;
        if (std::memcmp(bytes + s, bytes + target, static_cast<size_t>(length)) != 0)
            continue;
        WriteOffsetPointer(record.pointerPosition,
                           static_cast<int64_t>(s) - static_cast<int64_t>(record.pointerPosition));
        m_Blob->resize_uninitialized(static_cast<size_t>(record.sizeBeforeTarget));
        return;
    }
}
