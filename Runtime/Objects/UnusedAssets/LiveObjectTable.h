#pragma once
// The per-pass table of the unused-asset collection: one entry per loaded
// object considered, the queue of roots, and a map from InstanceID to the
// entry's position that holds the candidates only (the entries not marked
// when it is built), so marking a root again costs one failed lookup.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Objects/RegistryHash.h"

class Object;

struct LiveObjectEntry
{
    static constexpr uint32_t kTypeIndexMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    static constexpr uint32_t kDoNotUnloadBit = 1u << 31;

    Object* object;
    uint32_t bits;

    uint32_t GetTypeIndex() const { return bits & kTypeIndexMask; }
    bool IsMarked() const { return (bits & kMarkedBit) != 0; }
    void SetMarked() { bits |= kMarkedBit; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    bool IsDoNotUnload() const { return (bits & kDoNotUnloadBit) != 0; }
};

class LiveObjectTable
{
public:
    explicit LiveObjectTable(MemoryLabel label);
    ~LiveObjectTable();
    LiveObjectTable(const LiveObjectTable&) = delete;
    LiveObjectTable& operator=(const LiveObjectTable&) = delete;

    dynamic_array<LiveObjectEntry>& GetEntries() { return m_Entries; }
    const dynamic_array<LiveObjectEntry>& GetEntries() const { return m_Entries; }
    dynamic_array<int32_t>& GetRootQueue() { return m_RootQueue; }

    // Drops entry `position` by moving the last entry into its place.
    void DropEntry(size_t position);

    // Sized once to the next power of two not below three times the entry
    // count, so every probe sequence meets an empty slot. False when the
    // storage cannot be had; lookups then find nothing.
    bool BuildMapping();
    uint32_t GetMappingBucketCount() const { return m_Mask + 1; }

    // The entry's position, -1 when the ID is not a candidate.
    int32_t FindPosition(InstanceID id) const
    {
        const uint32_t stored = HashInstanceID(static_cast<uint32_t>(id)) & kRegistryHashMask;
        uint32_t slot = stored & m_Mask;
        for (uint32_t step = 1;; ++step)
        {
            const Slot& candidate = m_Slots[slot];
            if (candidate.hash == stored && candidate.id == id)
                return candidate.position;
            if (candidate.hash == kRegistrySlotEmpty)
                return -1;
            slot = (slot + step) & m_Mask;
        }
    }

    // Root-queue positions still to process; the pass's only atomic.
    std::atomic<int32_t>& GetRootCountdown() { return m_RootCountdown; }
    bool IncludesManaged() const { return m_IncludeManaged; }
    void SetIncludesManaged(bool include) { m_IncludeManaged = include; }

private:
    struct Slot
    {
        uint32_t hash;
        InstanceID id;
        int32_t position;
    };

    void FreeMapping();

    dynamic_array<LiveObjectEntry> m_Entries;
    dynamic_array<int32_t> m_RootQueue;
    Slot* m_Slots;
    uint32_t m_Mask = 0;
    MemoryLabel m_Label;
    std::atomic<int32_t> m_RootCountdown{0};
    bool m_IncludeManaged = false;
};
