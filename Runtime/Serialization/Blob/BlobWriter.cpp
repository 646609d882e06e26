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
    if (!m_Context.empty())
        m_Context.back().position = m_Here;
    ContextEntry entry = {start, start, source, size};
    if (m_Context.push_back(entry))
        m_Here = start;
    GrowBlob(start + size);
    m_ReserveNext = false;
    UpdateWriteMode();
}

void BlobWriter::WriteValueInRegion(const void* value, uint64_t size, uint64_t alignment)
{
    const bool reserved = m_ReserveNext;
    if (reserved)
        Reserve(size, value, alignment);
    Align(alignment);
    CheckReserved();
    const uint64_t at = m_Here;
    // A region too small for what its structure writes grows the blob
    // rather than writing past it.
    GrowBlob(at + size);
    if (m_Blob->size() >= at + size)
    {
        StoreBytes(m_Blob->data() + at, value, size, m_SwapBytes);
        m_ReuseIndex.AfterWrite(m_Blob->data(), at, size);
    }
    m_Here += size;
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
    m_ReuseIndex.AfterWrite(m_Blob->data(), position, width);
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
    UpdateWriteMode();
    const uint64_t sizeBefore = m_Blob->size();
    const uint64_t target = AlignUp(sizeBefore, alignment);
    const uint64_t pointer = m_Here;
    const int64_t value = hasTarget ? static_cast<int64_t>(target) - static_cast<int64_t>(pointer) : 0;
    WriteOffsetPointer(pointer, value);
    if (record != nullptr)
    {
        if (hasTarget)
            *record = {pointer, target, sizeBefore};
        else
            *record = {kNullOffsetPtrRecord, kNullOffsetPtrRecord, kNullOffsetPtrRecord};
    }
    m_Here += m_Uses64BitPointers ? 8 : 4;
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
    if (result == BlobReuseIndex::kFound ||
        (result == BlobReuseIndex::kUnavailable && ScanForLowestCopy(target, length, step, found)))
    {
        WriteOffsetPointer(record.pointerPosition,
                           static_cast<int64_t>(found) - static_cast<int64_t>(record.pointerPosition));
        m_ReuseIndex.BeforeShrink(record.sizeBeforeTarget);
        m_Blob->resize_uninitialized(static_cast<size_t>(record.sizeBeforeTarget));
    }
    // The indexed end moved.
    UpdateWriteMode();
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
constexpr uint32_t kFirstSlotBits = 10;

uint32_t LoadKey(const uint8_t* blob, uint64_t position)
{
    uint32_t key;
    std::memcpy(&key, blob + position, sizeof(key));
    return key;
}
} // namespace

BlobReuseIndex::BlobReuseIndex(MemoryLabel label) : m_Chunks(label), m_Changed(label), m_Label(label)
{
}

BlobReuseIndex::~BlobReuseIndex()
{
    for (Chunk* chunk : m_Chunks)
        FreeMemory(chunk, m_Label);
    if (m_Slots != nullptr)
        FreeMemory(m_Slots, m_Label);
}

bool BlobReuseIndex::ReserveChunksFor(uint64_t count)
{
    while (static_cast<uint64_t>(m_Chunks.size()) * kChunkPositions < count)
    {
        void* block = AllocateMemory(sizeof(Chunk), alignof(Chunk), m_Label, kAllocateMayFail, __FILE__, __LINE__);
        if (block == nullptr)
            return false;
        Chunk* chunk = static_cast<Chunk*>(block);
        std::memset(chunk->linked, 0, sizeof(chunk->linked));
        if (!m_Chunks.push_back(chunk))
        {
            FreeMemory(chunk, m_Label);
            return false;
        }
    }
    return true;
}

const BlobReuseIndex::Slot* BlobReuseIndex::Find(uint32_t key) const
{
    const uint32_t mask = (1u << m_SlotBits) - 1;
    for (uint32_t i = SlotOf(key);; i = (i + 1) & mask)
    {
        const Slot& slot = m_Slots[i];
        if (slot.head == kFree)
            return nullptr;
        if (slot.key == key)
            return &slot;
    }
}

BlobReuseIndex::Slot& BlobReuseIndex::FindOrAdd(uint32_t key)
{
    // A key has one slot at most: it is searched for up to a free slot
    // before the first dead one on the way is taken.
    const uint32_t mask = (1u << m_SlotBits) - 1;
    Slot* dead = nullptr;
    for (uint32_t i = SlotOf(key);; i = (i + 1) & mask)
    {
        Slot& slot = m_Slots[i];
        if (slot.head == kFree)
        {
            if (dead == nullptr)
            {
                dead = &slot;
                ++m_Taken;
            }
            dead->key = key;
            dead->head = kDead;
            return *dead;
        }
        if (slot.key == key)
            return slot;
        if (slot.head == kDead && dead == nullptr)
            dead = &slot;
    }
}

bool BlobReuseIndex::IsLoneHead(const Slot& slot, uint32_t key) const
{
    return slot.head < m_Count && KeyAt(slot.head) == key;
}

void BlobReuseIndex::Link(uint32_t index, uint32_t key)
{
    Slot& slot = FindOrAdd(key);
    if (slot.head >= kDead)
    {
        slot.head = index;
        ++m_Live;
        return;
    }
    const uint32_t head = slot.head & kIndexMask;
    Links& position = LinksAt(index);
    if ((slot.head & kMany) == 0)
    {
        if (head == index)
            return;
        if (!IsLoneHead(slot, key))
        {
            slot.head = index;
            return;
        }
        Links& other = LinksAt(head);
        if (head < index)
        {
            other = {index, index};
            position = {kNone, head};
        }
        else
        {
            position = {head, head};
            other = {kNone, index};
            slot.head = index;
        }
        slot.head |= kMany;
        MarkLinked(head);
        MarkLinked(index);
        return;
    }
    MarkLinked(index);
    Links& first = LinksAt(head);
    const uint32_t tail = first.previous;
    if (tail < index)
    {
        LinksAt(tail).next = index;
        position = {kNone, tail};
        first.previous = index;
        return;
    }
    if (index < head)
    {
        position = {head, tail};
        first.previous = index;
        slot.head = index | kMany;
        return;
    }
    uint32_t after = first.next;
    while (after < index)
        after = LinksAt(after).next;
    Links& next = LinksAt(after);
    LinksAt(next.previous).next = index;
    position = {after, next.previous};
    next.previous = index;
}

void BlobReuseIndex::Unlink(uint32_t index)
{
    LinkedWord(index) &= ~(uint64_t(1) << (index & 63));
    Slot& slot = *const_cast<Slot*>(Find(KeyAt(index)));
    const uint32_t head = slot.head & kIndexMask;
    const Links position = LinksAt(index);
    if (head == index)
    {
        if (position.next == kNone)
        {
            slot.head = kDead;
            --m_Live;
            return;
        }
        LinksAt(position.next).previous = position.previous;
        slot.head = position.next | kMany;
        return;
    }
    LinksAt(position.previous).next = position.next;
    if (position.next == kNone)
        LinksAt(head).previous = position.previous;
    else
        LinksAt(position.next).previous = position.previous;
}

void BlobReuseIndex::NoteChange(const uint8_t* blob, uint64_t position, uint64_t size)
{
    if (m_Failed)
        return;
    const uint64_t end = (position + size + kKeyBytes - 1) / kKeyBytes;
    for (uint64_t i = position / kKeyBytes; i < end && i < m_Count; ++i)
    {
        if (!m_Changed.push_back(static_cast<uint32_t>(i)))
        {
            m_Failed = true;
            return;
        }
        // The slot of a position written whole is requested long before its
        // re-keying needs it.
        if (i * kKeyBytes >= position && (i + 1) * kKeyBytes <= position + size)
            Prefetch(LoadKey(blob, i * kKeyBytes));
    }
}

void BlobReuseIndex::BeforeShrink(uint64_t size)
{
    if (m_Failed)
        return;
    const uint64_t keep = size / kKeyBytes;
    while (m_Count > keep)
    {
        --m_Count;
        if (IsLinked(static_cast<uint32_t>(m_Count)))
            Unlink(static_cast<uint32_t>(m_Count));
    }
    // Changed indices at or above the count are dropped when next seen.
}

bool BlobReuseIndex::Rehash(uint32_t slotBits)
{
    const size_t slots = static_cast<size_t>(1) << slotBits;
    void* block = AllocateMemory(slots * sizeof(Slot), 64, m_Label, kAllocateMayFail, __FILE__, __LINE__);
    if (block == nullptr)
        return false;
    std::memset(block, 0xff, slots * sizeof(Slot));
    Slot* const old = m_Slots;
    const size_t oldSlots = old == nullptr ? 0 : static_cast<size_t>(1) << m_SlotBits;
    m_Slots = static_cast<Slot*>(block);
    m_SlotBits = slotBits;
    const uint32_t mask = static_cast<uint32_t>(slots - 1);
    m_Live = 0;
    // Linked positions stay as they are: only the slots move. Dead and stale
    // slots are dropped.
    for (size_t k = 0; k < oldSlots; ++k)
    {
        const Slot& slot = old[k];
        if (slot.head >= kDead || ((slot.head & kMany) == 0 && !IsLoneHead(slot, slot.key)))
            continue;
        uint32_t i = SlotOf(slot.key);
        while (m_Slots[i].head != kFree)
            i = (i + 1) & mask;
        m_Slots[i] = slot;
        ++m_Live;
    }
    if (old != nullptr)
        FreeMemory(old, m_Label);
    m_Taken = m_Live;
    return true;
}

bool BlobReuseIndex::MakeRoomFor(uint64_t keys)
{
    // At most three quarters taken, so probes stay short and always end; a
    // rehash leaves at most a quarter, so that a growing blob rehashes
    // seldom.
    const uint64_t slots = m_Slots == nullptr ? 0 : static_cast<uint64_t>(1) << m_SlotBits;
    if (m_Slots != nullptr && (m_Taken + keys) * 4 <= slots * 3)
        return true;
    uint32_t bits = m_Slots == nullptr ? kFirstSlotBits : m_SlotBits;
    while ((m_Live + keys) * 4 > (static_cast<uint64_t>(1) << bits) && bits < 31)
        ++bits;
    return Rehash(bits);
}

void BlobReuseIndex::Reset()
{
    for (Chunk* chunk : m_Chunks)
        std::memset(chunk->linked, 0, sizeof(chunk->linked));
    if (m_Slots != nullptr)
        FreeMemory(m_Slots, m_Label);
    m_Slots = nullptr;
    m_SlotBits = 0;
    m_Count = 0;
    m_Taken = 0;
    m_Live = 0;
    m_Changed.clear();
}

bool BlobReuseIndex::Extend(const uint8_t* blob, uint64_t end, const uint32_t* lookups)
{
    const uint64_t wanted = (end + kKeyBytes - 1) / kKeyBytes;
    const uint64_t count = wanted > m_Count ? wanted : m_Count;
    if (!ReserveChunksFor(count) || !MakeRoomFor(count - m_Count + m_Changed.size()))
        return false;
    // The search's slots are requested first, so that their cache misses
    // overlap with the work below.
    for (uint64_t d = 0; d < kKeyBytes; ++d)
        Prefetch(lookups[d]);

    for (size_t k = 0; k < m_Changed.size(); ++k)
    {
        const uint32_t i = m_Changed[k];
        if (i >= m_Count)
            continue;
        const uint32_t key = LoadKey(blob, static_cast<uint64_t>(i) * kKeyBytes);
        if (key == KeyAt(i))
            continue;
        if (IsLinked(i))
            Unlink(i);
        KeyAt(i) = key;
        Link(i, key);
    }
    m_Changed.clear();

    // A position joins after the count passes it, so that whatever slot
    // still names it from before a shrink is seen as stale.
    while (m_Count < count)
    {
        const uint32_t i = static_cast<uint32_t>(m_Count);
        const uint32_t key = LoadKey(blob, m_Count * kKeyBytes);
        KeyAt(i) = key;
        ++m_Count;
        Link(i, key);
    }
    return true;
}

BlobReuseIndex::FindResult BlobReuseIndex::FindLowest(const uint8_t* blob, uint64_t target, uint64_t length,
                                                      uint64_t step, uint64_t& found)
{
    if (m_Failed || length < kShortestData || target >= kNone)
        return kUnavailable;
    // The blob shrank behind the writer's back: start over. (An index
    // reaching past target is no reason: an outer array is searched after
    // the data nested in it was indexed, and positions at or past target
    // are never taken.)
    if (m_Count * kKeyBytes > target + length)
        Reset();
    // A copy at s covers the indexed position s + d, d < 4, which holds the
    // four bytes at target + d.
    uint32_t keys[kKeyBytes];
    for (uint64_t d = 0; d < kKeyBytes; ++d)
        keys[d] = LoadKey(blob, target + d);
    // Every indexed position below target has its four bytes in the blob:
    // the data at target is longer than that.
    if (!Extend(blob, target, keys))
    {
        m_Failed = true;
        return kUnavailable;
    }
    uint64_t best = target;
    for (uint64_t d = 0; d < kKeyBytes; ++d)
    {
        const Slot* slot = Find(keys[d]);
        if (slot == nullptr || slot->head == kDead)
            continue;
        // A lone position may be stale; its bytes decide.
        const bool linked = (slot->head & kMany) != 0;
        for (uint32_t i = slot->head & kIndexMask; i != kNone; i = linked ? LinksAt(i).next : kNone)
        {
            const uint64_t q = static_cast<uint64_t>(i) * kKeyBytes;
            if (q < d)
                continue;
            const uint64_t s = q - d;
            if (s >= best)
                break;
            if (s % step != 0)
                continue;
            if (std::memcmp(blob + s, blob + target, static_cast<size_t>(length)) == 0)
            {
                best = s;
                break;
            }
        }
    }
    // Copies that start just below target cover no indexed position.
    const uint8_t first = blob[target];
    for (uint64_t s = target > kKeyBytes - 1 ? target - (kKeyBytes - 1) : 0; s < best; ++s)
    {
        if (s % step == 0 && blob[s] == first &&
            std::memcmp(blob + s, blob + target, static_cast<size_t>(length)) == 0)
        {
            best = s;
            break;
        }
    }
    if (best == target)
    {
        // The data stays: the next search indexes it, so its slots are
        // requested now and arrive while the next data is written.
        for (uint64_t i = m_Count; (i + 1) * kKeyBytes <= target + length; ++i)
            Prefetch(LoadKey(blob, i * kKeyBytes));
        return kNotFound;
    }
    found = best;
    return kFound;
}
