#include "Runtime/Serialization/Blob/BlobWriter.h"

#include <algorithm>

#include "Runtime/Memory/MemoryManager.h"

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
        // Fixed sizes become single moves instead of a library call.
        switch (size)
        {
        case 1: *destination = *bytes; return;
        case 2: std::memcpy(destination, bytes, 2); return;
        case 4: std::memcpy(destination, bytes, 4); return;
        case 8: std::memcpy(destination, bytes, 8); return;
        default: std::memcpy(destination, bytes, static_cast<size_t>(size)); return;
        }
    }
    for (uint64_t i = 0; i < size; ++i)
        destination[i] = bytes[size - 1 - i];
}
} // namespace

BlobWriter::BlobWriter(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform)
    : TransferVisitor(flags, kMemSerialization), m_Blob(&blob), m_TargetPlatform(targetPlatform),
      m_Uses64BitPointers(PlatformUses64BitPointers(targetPlatform)), m_SwapBytes((flags & kBlobSwapBytesFlag) != 0),
      m_Context(kMemSerialization), m_ReuseIndex(kMemSerialization)
{
}

void BlobWriter::GrowBlob(uint64_t size)
{
    const size_t old = m_Blob->size();
    if (size <= old) [[likely]]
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

void BlobWriter::WriteValueInRegion(const void* value, uint64_t size, uint64_t alignment)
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
    {
        StoreBytes(m_Blob->data() + at, value, size, m_SwapBytes);
        m_ReuseIndex.AfterWrite(at, size);
    }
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
    m_ReuseIndex.AfterWrite(position, width);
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
    if (length == 0)
        return;
    uint64_t found = 0;
    const BlobReuseIndex::FindResult result =
        m_ReuseIndex.FindLowest(m_Blob->data(), target, length, step, found);
    if (result == BlobReuseIndex::kNotFound ||
        (result == BlobReuseIndex::kUnavailable && !ScanForLowestCopy(target, length, step, found)))
        return;
    WriteOffsetPointer(record.pointerPosition, static_cast<int64_t>(found) - static_cast<int64_t>(record.pointerPosition));
    m_ReuseIndex.BeforeShrink(record.sizeBeforeTarget);
    m_Blob->resize_uninitialized(static_cast<size_t>(record.sizeBeforeTarget));
}

bool BlobWriter::ScanForLowestCopy(uint64_t target, uint64_t length, uint64_t step, uint64_t& found) const
{
    const uint8_t* bytes = m_Blob->data();
    const uint8_t first = bytes[target];
    for (uint64_t s = 0; s < target; s += step)
    {
        // Jump to the next candidate holding the first byte; the lowest
        // matching offset is still the one found.
        if (step == 1)
        {
            const void* hit = std::memchr(bytes + s, first, static_cast<size_t>(target - s));
            if (hit == nullptr)
                return false;
            s = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - bytes);
        }
        else if (bytes[s] != first)
            continue;
        if (std::memcmp(bytes + s, bytes + target, static_cast<size_t>(length)) == 0)
        {
            found = s;
            return true;
        }
    }
    return false;
}

namespace
{
constexpr uint32_t kFirstBucketBits = 10;

uint32_t LoadKey(const uint8_t* blob, uint64_t position)
{
    uint32_t key;
    std::memcpy(&key, blob + position, sizeof(key));
    return key;
}
} // namespace

BlobReuseIndex::BlobReuseIndex(MemoryLabel label)
    : m_Buckets(label), m_Chunks(label), m_Changed(label), m_Label(label)
{
}

BlobReuseIndex::~BlobReuseIndex()
{
    for (Position* chunk : m_Chunks)
        FreeMemory(chunk, m_Label);
}

bool BlobReuseIndex::ReserveChunksFor(uint64_t count)
{
    while (static_cast<uint64_t>(m_Chunks.size()) * kChunkPositions < count)
    {
        void* chunk = AllocateMemory(sizeof(Position) * kChunkPositions, alignof(Position), m_Label, kAllocateMayFail,
                                     __FILE__, __LINE__);
        if (chunk == nullptr)
            return false;
        if (!m_Chunks.push_back(static_cast<Position*>(chunk)))
        {
            FreeMemory(chunk, m_Label);
            return false;
        }
    }
    return true;
}

uint32_t BlobReuseIndex::BucketOf(uint32_t key) const
{
    return static_cast<uint32_t>((key * 0x9e3779b97f4a7c15ull) >> (64 - m_BucketBits));
}

void BlobReuseIndex::LinkBetween(uint32_t bucket, uint32_t index, uint32_t before, uint32_t after)
{
    At(index).previous = before;
    At(index).next = after;
    if (before == kNone)
        m_Buckets[bucket].head = index;
    else
        At(before).next = index;
    if (after == kNone)
        m_Buckets[bucket].tail = index;
    else
        At(after).previous = index;
}

void BlobReuseIndex::Append(uint32_t index)
{
    const uint32_t bucket = BucketOf(At(index).key);
    LinkBetween(bucket, index, m_Buckets[bucket].tail, kNone);
}

void BlobReuseIndex::InsertSorted(uint32_t index)
{
    const uint32_t bucket = BucketOf(At(index).key);
    const uint32_t tail = m_Buckets[bucket].tail;
    if (tail == kNone || tail < index)
    {
        LinkBetween(bucket, index, tail, kNone);
        return;
    }
    uint32_t after = m_Buckets[bucket].head;
    while (after < index)
        after = At(after).next;
    LinkBetween(bucket, index, At(after).previous, after);
}

void BlobReuseIndex::Unlink(uint32_t index)
{
    const uint32_t bucket = BucketOf(At(index).key);
    const uint32_t before = At(index).previous;
    const uint32_t after = At(index).next;
    if (before == kNone)
        m_Buckets[bucket].head = after;
    else
        At(before).next = after;
    if (after == kNone)
        m_Buckets[bucket].tail = before;
    else
        At(after).previous = before;
}

void BlobReuseIndex::NoteChange(uint64_t position, uint64_t size)
{
    if (m_Failed)
        return;
    const uint64_t first = position >= kKeyBytes - 1 ? (position - (kKeyBytes - 1) + kKeyBytes - 1) / kKeyBytes : 0;
    const uint64_t end = (position + size + kKeyBytes - 1) / kKeyBytes;
    for (uint64_t i = first; i < end && i < m_Count; ++i)
    {
        if (!m_Changed.push_back(static_cast<uint32_t>(i)))
        {
            m_Failed = true;
            return;
        }
    }
}

void BlobReuseIndex::BeforeShrink(uint64_t size)
{
    if (m_Failed)
        return;
    const uint64_t keep = size / kKeyBytes;
    while (m_Count > keep)
        Unlink(static_cast<uint32_t>(--m_Count));
    // Changed indices at or above the count are dropped when next seen.
}

bool BlobReuseIndex::Rehash(uint32_t bucketBits)
{
    const size_t buckets = static_cast<size_t>(1) << bucketBits;
    if (!m_Buckets.resize_uninitialized(buckets, true))
        return false;
    m_BucketBits = bucketBits;
    std::memset(m_Buckets.data(), 0xff, buckets * sizeof(Bucket));
    for (uint64_t i = 0; i < m_Count; ++i)
        Append(static_cast<uint32_t>(i));
    return true;
}

bool BlobReuseIndex::Extend(const uint8_t* blob, uint64_t end)
{
    for (size_t k = 0; k < m_Changed.size(); ++k)
    {
        const uint32_t i = m_Changed[k];
        if (i >= m_Count)
            continue;
        const uint32_t key = LoadKey(blob, static_cast<uint64_t>(i) * kKeyBytes);
        if (key == At(i).key)
            continue;
        Unlink(i);
        At(i).key = key;
        InsertSorted(i);
    }
    m_Changed.clear();

    const uint64_t count = (end + kKeyBytes - 1) / kKeyBytes;
    if (count <= m_Count)
        return true;
    if (!ReserveChunksFor(count))
        return false;
    const uint64_t start = m_Count;
    m_Count = count;
    for (uint64_t i = start; i < count; ++i)
        At(static_cast<uint32_t>(i)).key = LoadKey(blob, i * kKeyBytes);
    // Up to four positions per bucket; a rehash leaves about one.
    uint32_t bits = m_BucketBits == 0 ? kFirstBucketBits : m_BucketBits;
    if ((count >> bits) > 4)
    {
        while ((count >> bits) > 1 && bits < 30)
            ++bits;
    }
    if (bits != m_BucketBits)
        return Rehash(bits);
    for (uint64_t i = start; i < count; ++i)
        Append(static_cast<uint32_t>(i));
    return true;
}

BlobReuseIndex::FindResult BlobReuseIndex::FindLowest(const uint8_t* blob, uint64_t target, uint64_t length,
                                                      uint64_t step, uint64_t& found)
{
    if (m_Failed || length < kShortestData || target >= kNone)
        return kUnavailable;
    if (m_Count * kKeyBytes > target + length)
    {
        // The blob shrank behind the writer's back: start over. (An index
        // reaching past target is no reason: an outer array is searched
        // after the data nested in it was indexed, and positions at or past
        // target are never taken.)
        m_Count = 0;
        m_Changed.clear();
        m_BucketBits = 0;
    }
    // Every indexed position below target has its four bytes in the blob:
    // the data at target is longer than that.
    if (!Extend(blob, target))
    {
        m_Failed = true;
        return kUnavailable;
    }
    uint64_t best = target;
    // A copy at s covers the indexed position s + d, d < 4, which holds the
    // four bytes at target + d.
    uint32_t keys[kKeyBytes];
    uint32_t heads[kKeyBytes];
    // All four chains are started before any is walked, so that their
    // first cache misses overlap.
    for (uint64_t d = 0; d < kKeyBytes; ++d)
    {
        keys[d] = LoadKey(blob, target + d);
        heads[d] = m_Buckets[BucketOf(keys[d])].head;
    }
    for (uint64_t d = 0; d < kKeyBytes; ++d)
    {
        if (heads[d] != kNone)
            __builtin_prefetch(&At(heads[d]));
    }
    for (uint64_t d = 0; d < kKeyBytes; ++d)
    {
        const uint32_t key = keys[d];
        for (uint32_t i = heads[d]; i != kNone; i = At(i).next)
        {
            const uint64_t q = static_cast<uint64_t>(i) * kKeyBytes;
            if (q < d)
                continue;
            const uint64_t s = q - d;
            if (s >= best)
                break;
            if (At(i).key != key || s % step != 0)
                continue;
            if (std::memcmp(blob + s, blob + target, static_cast<size_t>(length)) == 0)
            {
                best = s;
                break;
            }
        }
    }
    // Copies that start just below target cover no indexed position.
    for (uint64_t s = target > kKeyBytes - 1 ? target - (kKeyBytes - 1) : 0; s < best; ++s)
    {
        if (s % step == 0 && std::memcmp(blob + s, blob + target, static_cast<size_t>(length)) == 0)
        {
            best = s;
            break;
        }
    }
    if (best == target)
        return kNotFound;
    found = best;
    return kFound;
}
