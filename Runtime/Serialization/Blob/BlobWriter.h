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
// fourth position below the indexed end sits, in ascending order, in the
// chain of the four bytes starting there; any copy of seven bytes or more
// covers one of them. Writes into indexed bytes are noted and the chains
// brought up to date before the next search.
class BlobReuseIndex
{
public:
    static constexpr uint64_t kKeyBytes = 4;
    static constexpr uint64_t kShortestData = 2 * kKeyBytes - 1;

    explicit BlobReuseIndex(MemoryLabel label);
    ~BlobReuseIndex();
    BlobReuseIndex(const BlobReuseIndex&) = delete;
    BlobReuseIndex& operator=(const BlobReuseIndex&) = delete;

    // Bytes [position, position + size) changed.
    void AfterWrite(uint64_t position, uint64_t size)
    {
        if (position < m_Count * kKeyBytes + kKeyBytes) [[unlikely]]
            NoteChange(position, size);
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

    // One slot per key, open addressed: a search reads one slot, not the
    // positions of other keys. head is the chain's lowest position; with
    // kMany set the chain's positions are linked, else it is that one alone
    // and no links are touched, as is the case for most keys. A key whose
    // chain emptied keeps its slot (kDead) until a new key or a rehash takes
    // it.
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
    Slot* Find(uint32_t key);
    Slot& FindOrAdd(uint32_t key);
    void Prefetch(uint32_t key) const { __builtin_prefetch(&m_Slots[SlotOf(key)]); }
    void NoteChange(uint64_t position, uint64_t size);
    void Link(uint32_t index);
    void Unlink(uint32_t index);
    bool Rehash(uint32_t slotBits);
    bool MakeRoomFor(uint64_t keys);
    bool Extend(const uint8_t* blob, uint64_t end, const uint32_t* lookups);

    // Index i stands for blob position 4 i. A linked chain's head keeps the
    // chain's tail in previous.
    struct Links
    {
        uint32_t next;
        uint32_t previous;
    };
    // Positions live in chunks that never move: a growing index copies
    // nothing, and chunks of this size go back to the heap's free lists
    // rather than to the system between blobs. Keys apart from links: the
    // keys are written in order, the links rarely.
    static constexpr uint32_t kChunkBits = 13;
    static constexpr uint32_t kChunkPositions = 1u << kChunkBits;
    struct Chunk
    {
        uint32_t keys[kChunkPositions]; // the four bytes each is chained under
        Links links[kChunkPositions];
    };
    uint32_t& KeyAt(uint32_t index) { return m_Chunks[index >> kChunkBits]->keys[index & (kChunkPositions - 1)]; }
    Links& LinksAt(uint32_t index) { return m_Chunks[index >> kChunkBits]->links[index & (kChunkPositions - 1)]; }
    bool ReserveChunksFor(uint64_t count);

    Slot* m_Slots = nullptr; // 2^m_SlotBits of them
    dynamic_array<Chunk*> m_Chunks;
    dynamic_array<uint32_t> m_Changed; // indices whose bytes may differ from their key
    uint64_t m_Count = 0;
    uint64_t m_Taken = 0; // slots not free
    uint64_t m_Live = 0;  // slots with a chain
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
    void PopRegion();
    void TransferOffsetPtr(bool hasTarget, OffsetPtrRecord* record, uint64_t alignment);
    void ReuseIdenticalData(const OffsetPtrRecord& record, uint64_t alignment);
    void WriteOffsetPointer(uint64_t position, int64_t value);

    // A value of size bytes at its own alignment; a region of its own when
    // reserve next is set.
    void WriteValue(const void* value, uint64_t size, uint64_t alignment)
    {
        // The common case inline: a value in place, in room already reserved.
        if (m_WritesInPlace) [[likely]]
        {
            const uint64_t at = alignment <= 1 ? m_Here : (m_Here + alignment - 1) / alignment * alignment;
            if (at + size <= m_Blob->size()) [[likely]]
            {
                std::memcpy(m_Blob->data() + at, value, static_cast<size_t>(size));
                m_ReuseIndex.AfterWrite(at, size);
                m_Here = at + size;
                return;
            }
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
    void Align(uint64_t alignment);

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
    void UpdateWriteMode() { m_WritesInPlace = !m_ReserveNext && !m_SwapBytes && !m_Context.empty(); }

    dynamic_array<uint8_t>* m_Blob;
    int32_t m_TargetPlatform;
    bool m_ReserveNext = true;
    bool m_ReuseIdenticalData = false;
    bool m_Uses64BitPointers;
    bool m_SwapBytes;
    // No region to reserve, no bytes to swap and a region to write in: values
    // may go straight into reserved room.
    bool m_WritesInPlace = false;
    uint64_t m_Here = 0; // absolute write position of the top region
    dynamic_array<ContextEntry> m_Context;
    BlobReuseIndex m_ReuseIndex;
};
