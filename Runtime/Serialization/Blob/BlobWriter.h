#pragma once
// Writes relocatable blobs: one aligned block in which every pointer is an
// offset from its own position, so the block can be copied or loaded
// without fixing up addresses. Structures describe their members to it
// through their transfer functions.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Serialization/TransferVisitor.h"

// Where an offset pointer went; all three 0xfffff for a null pointer.
struct OffsetPtrRecord
{
    uint64_t pointerPosition = 0;
    uint64_t targetPosition = 0;
    uint64_t sizeBeforeTarget = 0;
};

inline constexpr uint64_t kNullOffsetPtrRecord = 0xfffff;
inline constexpr uint32_t kBlobSwapBytesFlag = 0x200;
inline constexpr int32_t kRunningPlayerPlatform = -2;

// Where the data just written may already stand earlier in the blob. Every
// fourth position below the indexed end can be found, lowest first, from
// the four bytes starting there; any copy of seven bytes or more covers one
// of them. Writes into indexed bytes are noted and the index brought up to
// date before the next search.
class BlobReuseIndex
{
public:
    static constexpr uint64_t kKeyBytes = 4;
    static constexpr uint64_t kShortestData = 2 * kKeyBytes - 1;

    explicit BlobReuseIndex(MemoryLabel label);
    ~BlobReuseIndex();
    BlobReuseIndex(const BlobReuseIndex&) = delete;
    BlobReuseIndex& operator=(const BlobReuseIndex&) = delete;

    // Writes from here on change no indexed position.
    uint64_t IndexedEnd() const { return m_Count * kKeyBytes; }
    // Bytes [position, position + size) of blob changed.
    void AfterWrite(const uint8_t* blob, uint64_t position, uint64_t size)
    {
        if (position < IndexedEnd()) [[unlikely]]
            NoteChange(blob, position, size);
    }
    // The blob is about to shrink to size bytes.
    void BeforeShrink(uint64_t size);

    enum FindResult
    {
        kFound,
        kNotFound,
        kUnavailable, // too short, too large a blob or out of memory
    };
    // The lowest s < target, a multiple of step, at which the length bytes
    // from target stand already; target + length is the blob's size.
    FindResult FindLowest(const uint8_t* blob, uint64_t target, uint64_t length, uint64_t step, uint64_t& found);

private:
    static constexpr uint32_t kNone = 0xffffffffu;

    // One slot per key, open addressed, so that a search reads one slot and
    // no position of another key. head is the lowest position of the key;
    // with kMany set the key's positions are linked in ascending order, else
    // it is that one alone and no links are touched, as for most keys. A lone
    // position whose bytes changed or that was dropped is left in its slot,
    // stale, and recognised by its key or by lying past the indexed end. A
    // key whose linked positions all went keeps its slot (kDead) until a new
    // key or a rehash takes it.
    struct Slot
    {
        uint32_t key;
        uint32_t head; // kFree for a slot never taken
    };
    static constexpr uint32_t kFree = kNone;
    static constexpr uint32_t kDead = kNone - 1;
    static constexpr uint32_t kMany = 1u << 30; // positions stay below it
    static constexpr uint32_t kIndexMask = kMany - 1;

    uint32_t SlotOf(uint32_t key) const
    {
        return static_cast<uint32_t>((key * 0x9e3779b97f4a7c15ull) >> (64 - m_SlotBits));
    }
    void Prefetch(uint32_t key) const { __builtin_prefetch(&m_Slots[SlotOf(key)]); }
    const Slot* Find(uint32_t key) const;
    Slot& FindOrAdd(uint32_t key);
    bool IsLoneHead(const Slot& slot, uint32_t key) const;
    void NoteChange(const uint8_t* blob, uint64_t position, uint64_t size);
    void Link(uint32_t index, uint32_t key);
    void Unlink(uint32_t index);
    bool Rehash(uint32_t slotBits);
    bool MakeRoomFor(uint64_t keys);
    bool Extend(const uint8_t* blob, uint64_t end, const uint32_t* lookups);
    void Reset();

    // Index i stands for blob position 4 i. A linked key's lowest position
    // keeps the highest in previous.
    struct Links
    {
        uint32_t next;
        uint32_t previous;
    };
    // Positions live in chunks that never move: a growing index copies
    // nothing, and chunks of this size go back to the heap's free lists
    // rather than to the system between blobs. Keys, written in order, lie
    // apart from the links, written for repeated keys only.
    static constexpr uint32_t kChunkBits = 13;
    static constexpr uint32_t kChunkPositions = 1u << kChunkBits;
    struct Chunk
    {
        uint32_t keys[kChunkPositions]; // the four bytes each is found under
        Links links[kChunkPositions];
        uint64_t linked[kChunkPositions / 64]; // set while linked
    };
    uint32_t& KeyAt(uint32_t index) { return m_Chunks[index >> kChunkBits]->keys[index & (kChunkPositions - 1)]; }
    uint32_t KeyAt(uint32_t index) const { return m_Chunks[index >> kChunkBits]->keys[index & (kChunkPositions - 1)]; }
    Links& LinksAt(uint32_t index) { return m_Chunks[index >> kChunkBits]->links[index & (kChunkPositions - 1)]; }
    const Links& LinksAt(uint32_t index) const
    {
        return m_Chunks[index >> kChunkBits]->links[index & (kChunkPositions - 1)];
    }
    uint64_t& LinkedWord(uint32_t index) { return m_Chunks[index >> kChunkBits]->linked[(index & (kChunkPositions - 1)) >> 6]; }
    bool IsLinked(uint32_t index) { return (LinkedWord(index) >> (index & 63) & 1) != 0; }
    void MarkLinked(uint32_t index) { LinkedWord(index) |= uint64_t(1) << (index & 63); }
    bool ReserveChunksFor(uint64_t count);

    Slot* m_Slots = nullptr; // 2^m_SlotBits of them
    dynamic_array<Chunk*> m_Chunks;
    dynamic_array<uint32_t> m_Changed; // indices whose bytes may differ from their key
    uint64_t m_Count = 0;
    uint64_t m_Taken = 0; // slots not free
    uint64_t m_Live = 0;  // slots neither free nor dead
    uint32_t m_SlotBits = 0;
    MemoryLabel m_Label;
    bool m_Failed = false;
};

class BlobWriter : public TransferVisitor
{
public:
    BlobWriter(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform);

    void SetReuseIdenticalData(bool reuse) { m_ReuseIdenticalData = reuse; }
    bool Uses64BitPointers() const { return m_Uses64BitPointers; }
    bool SwapsBytes() const { return m_SwapBytes; }
    bool UsesExtraPointerData() const { return false; }
    void CheckReserved() {}

    void Reserve(uint64_t size, const void* source, uint64_t alignment);
    void PopRegion()
    {
        if (!m_Context.empty())
        {
            m_Context.pop_back();
            if (!m_Context.empty())
                m_Here = m_Context.back().position;
        }
        UpdateWriteMode();
    }
    void TransferOffsetPtr(bool hasTarget, OffsetPtrRecord* record, uint64_t alignment);
    void ReuseIdenticalData(const OffsetPtrRecord& record, uint64_t alignment);
    void WriteOffsetPointer(uint64_t position, int64_t value);

    // A value of size bytes at its own alignment; a region of its own when
    // reserve next is set.
    void WriteValue(const void* value, uint64_t size, uint64_t alignment)
    {
        // The common case inline: a value in place, in room already reserved,
        // past the indexed bytes.
        const uint64_t at = alignment <= 1 ? m_Here : (m_Here + alignment - 1) / alignment * alignment;
        if (at >= m_InPlaceFrom && at + size <= m_Blob->size()) [[likely]]
        {
            std::memcpy(m_Blob->data() + at, value, static_cast<size_t>(size));
            m_Here = at + size;
            return;
        }
        WriteValueInRegion(value, size, alignment);
    }
    template<typename T> void Transfer(const T& value) { WriteValue(&value, sizeof(T), alignof(T)); }

    // A structure: its own region when reserve next is set, else written in
    // place. Returns whether a region was reserved; pass it to EndStructure.
    bool BeginStructure(const void* source, uint64_t size, uint64_t alignment);
    void EndStructure(bool reserved)
    {
        if (reserved)
            PopRegion();
    }
    // Raises the current position to a multiple of alignment (absolute).
    void Align(uint64_t alignment)
    {
        if (!m_Context.empty())
            m_Here = alignment <= 1 ? m_Here : (m_Here + alignment - 1) / alignment * alignment;
    }

    // An array of count elements behind an offset pointer, written with the
    // given element writer; merged with an identical earlier copy when reuse
    // is on.
    template<typename T, typename WriteElement>
    void TransferOffsetArray(const T* elements, uint64_t count, uint64_t elementSize, uint64_t alignment,
                             WriteElement writeElement)
    {
        Align(8);
        OffsetPtrRecord record;
        TransferOffsetPtr(count != 0, &record, alignment);
        if (count != 0)
        {
            Reserve(count * elementSize, elements, alignment);
            for (uint64_t i = 0; i < count; ++i)
                writeElement(*this, elements[i]);
            PopRegion();
        }
        ReuseIdenticalData(record, alignment);
    }

    size_t GetContextDepth() const { return m_Context.size(); }

private:
    // position is absolute, and for the top region stale: the top's lives in
    // m_Here, where a writer kept on the stack keeps it out of the heap.
    struct ContextEntry
    {
        uint64_t start = 0;
        uint64_t position = 0;
        const void* source = nullptr;
        uint64_t size = 0;
    };

    void GrowBlob(uint64_t size);
    void WriteValueInRegion(const void* value, uint64_t size, uint64_t alignment);
    bool ScanForLowestCopy(uint64_t target, uint64_t length, uint64_t step, uint64_t& found) const;
    void UpdateWriteMode()
    {
        const bool inPlace = !m_ReserveNext && !m_SwapBytes && !m_Context.empty();
        m_InPlaceFrom = inPlace ? m_ReuseIndex.IndexedEnd() : kNoWritesInPlace;
    }

    dynamic_array<uint8_t>* m_Blob;
    int32_t m_TargetPlatform;
    bool m_ReserveNext = true;
    bool m_ReuseIdenticalData = false;
    bool m_Uses64BitPointers;
    bool m_SwapBytes;
    // Values at or past it go straight into reserved room: there is no
    // region to reserve, no byte to swap, a region to write in and no indexed
    // byte to note.
    static constexpr uint64_t kNoWritesInPlace = ~uint64_t(0);
    uint64_t m_InPlaceFrom = kNoWritesInPlace;
    uint64_t m_Here = 0; // absolute write position of the top region
    dynamic_array<ContextEntry> m_Context;
    BlobReuseIndex m_ReuseIndex;
};
