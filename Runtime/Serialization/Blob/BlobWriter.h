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
    void WriteValue(const void* value, uint64_t size, uint64_t alignment);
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
    struct ContextEntry
    {
        uint64_t start = 0;
        uint64_t position = 0;
        const void* source = nullptr;
        uint64_t size = 0;
    };

    void GrowBlob(uint64_t size);

    dynamic_array<uint8_t>* m_Blob;
    int32_t m_TargetPlatform;
    bool m_ReserveNext = true;
    bool m_ReuseIdenticalData = false;
    bool m_Uses64BitPointers;
    bool m_SwapBytes;
    dynamic_array<ContextEntry> m_Context;
};
