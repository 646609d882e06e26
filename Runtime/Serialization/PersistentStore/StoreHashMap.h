#pragma once
// The open-addressing map of the store's tables: Jenkins' hash with its two
// low bits cleared in each slot, -1 for a slot never used and -2 for a
// deleted one, probing on by 1, 2, 3... slots, 64 slots at the first
// insertion and a budget of never-used slots that decides growth. Unlike the
// object model's registries it erases, and emptying frees its storage.
#include <cstdint>
#include <type_traits>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/RegistryHash.h"

struct StoreIntKeyTraits
{
    static uint32_t Hash(int32_t key) { return HashInstanceID(static_cast<uint32_t>(key)); }
};

struct StoreInt64KeyTraits
{
    static uint32_t Hash(int64_t key)
    {
        const uint64_t bits = static_cast<uint64_t>(key);
        return HashInstanceID(static_cast<uint32_t>(bits) ^ HashInstanceID(static_cast<uint32_t>(bits >> 32)));
    }
};

template<typename Key, typename Value, typename Traits> class StoreHashMap
{
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "slots are moved as bytes");

public:
    struct Slot
    {
        uint32_t hash;
        Key key;
        Value value;
    };

    static constexpr uint32_t kInitialCapacity = 64;

    explicit StoreHashMap(MemoryLabel label) : m_Label(label) {}
    ~StoreHashMap() { Clear(); }
    StoreHashMap(const StoreHashMap&) = delete;
    StoreHashMap& operator=(const StoreHashMap&) = delete;
    StoreHashMap(StoreHashMap&& other) noexcept
        : m_Slots(other.m_Slots), m_Capacity(other.m_Capacity), m_Count(other.m_Count), m_Budget(other.m_Budget),
          m_Label(other.m_Label)
    {
        other.m_Slots = nullptr;
        other.m_Capacity = other.m_Count = other.m_Budget = 0;
    }

    Value* Find(Key key)
    {
        Slot* slot = FindSlot(key);
        return slot != nullptr ? &slot->value : nullptr;
    }
    const Value* Find(Key key) const { return const_cast<StoreHashMap*>(this)->Find(key); }

    // Inserts when absent; null only when no storage could be had.
    Value* Insert(Key key, const Value& value, bool* inserted = nullptr)
    {
        if (inserted != nullptr)
            *inserted = false;
        if (Slot* existing = FindSlot(key))
            return &existing->value;
        if (m_Budget == 0 && !Grow())
            return nullptr;
        const uint32_t hash = Traits::Hash(key) & kRegistryHashMask;
        const uint32_t mask = m_Capacity - 1;
        uint32_t index = Traits::Hash(key) & mask;
        Slot* firstDeleted = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            Slot& slot = m_Slots[index];
            if (slot.hash == kRegistrySlotDeleted && firstDeleted == nullptr)
                firstDeleted = &slot;
            if (slot.hash == kRegistrySlotEmpty)
            {
                Slot* target = firstDeleted;
                if (target == nullptr)
                {
                    target = &slot;
                    --m_Budget;
                }
                target->hash = hash;
                target->key = key;
                target->value = value;
                ++m_Count;
                if (inserted != nullptr)
                    *inserted = true;
                return &target->value;
            }
            index = (index + step) & mask;
        }
    }

    bool Erase(Key key)
    {
        Slot* slot = FindSlot(key);
        if (slot == nullptr)
            return false;
        slot->hash = kRegistrySlotDeleted;
        --m_Count;
        return true;
    }

    // Back to the state of a new map: no storage.
    void Clear()
    {
        if (m_Slots != nullptr)
            FreeMemory(m_Slots, m_Label);
        m_Slots = nullptr;
        m_Capacity = m_Count = m_Budget = 0;
    }

    template<typename Visit> void ForEach(Visit&& visit) const
    {
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            const Slot& slot = m_Slots[i];
            if (slot.hash != kRegistrySlotEmpty && slot.hash != kRegistrySlotDeleted)
                visit(slot.key, slot.value);
        }
    }

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Count == 0; }

private:
    Slot* FindSlot(Key key)
    {
        if (m_Capacity == 0)
            return nullptr;
        const uint32_t full = Traits::Hash(key);
        const uint32_t hash = full & kRegistryHashMask;
        const uint32_t mask = m_Capacity - 1;
        uint32_t index = full & mask;
        for (uint32_t step = 1; step <= m_Capacity; ++step)
        {
            Slot& slot = m_Slots[index];
            if (slot.hash == hash && slot.key == key)
                return &slot;
            if (slot.hash == kRegistrySlotEmpty)
                return nullptr;
            index = (index + step) & mask;
        }
        return nullptr;
    }

    bool Grow()
    {
        const uint32_t capacity = m_Capacity == 0 ? kInitialCapacity : m_Capacity * 2;
        if (capacity == 0)
            return false;
        auto* slots = static_cast<Slot*>(
            AllocateMemory(sizeof(Slot) * capacity, alignof(Slot), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (slots == nullptr)
            return false;
        for (uint32_t i = 0; i < capacity; ++i)
            slots[i].hash = kRegistrySlotEmpty;
        const uint32_t mask = capacity - 1;
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            const Slot& old = m_Slots[i];
            if (old.hash == kRegistrySlotEmpty || old.hash == kRegistrySlotDeleted)
                continue;
            uint32_t index = Traits::Hash(old.key) & mask;
            for (uint32_t step = 1; slots[index].hash != kRegistrySlotEmpty; ++step)
                index = (index + step) & mask;
            slots[index] = old;
        }
        if (m_Slots != nullptr)
            FreeMemory(m_Slots, m_Label);
        m_Slots = slots;
        m_Capacity = capacity;
        m_Budget = RegistryInsertionBudget(capacity, m_Count);
        return true;
    }

    Slot* m_Slots = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    uint32_t m_Budget = 0;
    MemoryLabel m_Label;
};
