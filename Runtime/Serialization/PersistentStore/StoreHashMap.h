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
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>, "slots are moved as bytes");

public:
    struct Entry
    {
        Key key;
        Value value;
    };

    static constexpr uint32_t kInitialCapacity = 64;

    explicit StoreHashMap(MemoryLabel label) : m_Label(label) {}
    ~StoreHashMap() { Clear(); }
    StoreHashMap(const StoreHashMap&) = delete;
    StoreHashMap& operator=(const StoreHashMap&) = delete;
    StoreHashMap(StoreHashMap&& other) noexcept
        : m_Hashes(other.m_Hashes), m_Entries(other.m_Entries), m_Capacity(other.m_Capacity), m_Count(other.m_Count),
          m_Budget(other.m_Budget), m_Label(other.m_Label)
    {
        other.m_Hashes = nullptr;
        other.m_Entries = nullptr;
        other.m_Capacity = other.m_Count = other.m_Budget = 0;
    }

    Value* Find(Key key)
    {
        const int64_t slot = FindSlot(key);
        return slot >= 0 ? &m_Entries[slot].value : nullptr;
    }
    const Value* Find(Key key) const { return const_cast<StoreHashMap*>(this)->Find(key); }

    // Inserts when absent; null only when no storage could be had. One probe
    // walk both finds an existing key and the slot a new one takes.
    Value* Insert(Key key, const Value& value, bool* inserted = nullptr)
    {
        if (inserted != nullptr)
            *inserted = false;
        const uint32_t hash = Traits::Hash(key) & kRegistryHashMask;
        if (m_Capacity != 0)
        {
            const uint32_t mask = m_Capacity - 1;
            uint32_t index = Home(hash, mask);
            int64_t firstDeleted = -1;
            for (uint32_t step = 1;; ++step)
            {
                const uint32_t stored = m_Hashes[index];
                if (stored == hash && m_Entries[index].key == key)
                    return &m_Entries[index].value;
                if (stored == kRegistrySlotEmpty)
                {
                    if (firstDeleted >= 0)
                        return Store(static_cast<uint32_t>(firstDeleted), hash, key, value, inserted);
                    if (m_Budget != 0)
                    {
                        --m_Budget;
                        return Store(index, hash, key, value, inserted);
                    }
                    break;
                }
                if (stored == kRegistrySlotDeleted && firstDeleted < 0)
                    firstDeleted = index;
                index = (index + step) & mask;
            }
        }
        // No never-used slot may be spent: grow, then take the new table's slot.
        if (!Grow())
            return nullptr;
        const uint32_t mask = m_Capacity - 1;
        uint32_t index = Home(hash, mask);
        for (uint32_t step = 1; m_Hashes[index] != kRegistrySlotEmpty; ++step)
            index = (index + step) & mask;
        --m_Budget;
        return Store(index, hash, key, value, inserted);
    }

    bool Erase(Key key)
    {
        const int64_t slot = FindSlot(key);
        if (slot < 0)
            return false;
        m_Hashes[slot] = kRegistrySlotDeleted;
        --m_Count;
        return true;
    }

    // Back to the state of a new map: no storage.
    void Clear()
    {
        if (m_Hashes != nullptr)
            FreeMemory(m_Hashes, m_Label);
        m_Hashes = nullptr;
        m_Entries = nullptr;
        m_Capacity = m_Count = m_Budget = 0;
    }

    template<typename Visit> void ForEach(Visit&& visit) const
    {
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            if (m_Hashes[i] != kRegistrySlotEmpty && m_Hashes[i] != kRegistrySlotDeleted)
                visit(m_Entries[i].key, m_Entries[i].value);
        }
    }

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Count == 0; }

private:
    // The stored hash has its low two bits cleared; the home slot comes from
    // the bits above them, so growth rehashes from the stored value.
    static uint32_t Home(uint32_t storedHash, uint32_t mask) { return (storedHash >> 2) & mask; }

    Value* Store(uint32_t index, uint32_t hash, Key key, const Value& value, bool* inserted)
    {
        m_Hashes[index] = hash;
        m_Entries[index].key = key;
        m_Entries[index].value = value;
        ++m_Count;
        if (inserted != nullptr)
            *inserted = true;
        return &m_Entries[index].value;
    }

    int64_t FindSlot(Key key) const
    {
        if (m_Capacity == 0)
            return -1;
        const uint32_t hash = Traits::Hash(key) & kRegistryHashMask;
        const uint32_t mask = m_Capacity - 1;
        uint32_t index = Home(hash, mask);
        // Growth keeps never-used slots, so every walk ends at one.
        for (uint32_t step = 1;; ++step)
        {
            const uint32_t stored = m_Hashes[index];
            if (stored == hash && m_Entries[index].key == key)
                return index;
            if (stored == kRegistrySlotEmpty)
                return -1;
            index = (index + step) & mask;
        }
    }

    // The slots' hashes lie apart from their keys and entries, so a probe
    // walks a dense array and touches an entry only on a hash match.
    bool Grow()
    {
        const uint32_t capacity = m_Capacity == 0 ? kInitialCapacity : m_Capacity * 2;
        if (capacity == 0)
            return false;
        const size_t hashBytes = (sizeof(uint32_t) * capacity + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
        auto* block = static_cast<char*>(AllocateMemory(hashBytes + sizeof(Entry) * capacity, alignof(Entry), m_Label,
                                                        kAllocateOptionNone, __FILE__, __LINE__));
        if (block == nullptr)
            return false;
        auto* hashes = reinterpret_cast<uint32_t*>(block);
        auto* entries = reinterpret_cast<Entry*>(block + hashBytes);
        for (uint32_t i = 0; i < capacity; ++i)
            hashes[i] = kRegistrySlotEmpty;
        const uint32_t mask = capacity - 1;
        for (uint32_t i = 0; i < m_Capacity; ++i)
        {
            const uint32_t stored = m_Hashes[i];
            if (stored == kRegistrySlotEmpty || stored == kRegistrySlotDeleted)
                continue;
            uint32_t index = Home(stored, mask);
            for (uint32_t step = 1; hashes[index] != kRegistrySlotEmpty; ++step)
                index = (index + step) & mask;
            hashes[index] = stored;
            entries[index] = m_Entries[i];
        }
        if (m_Hashes != nullptr)
            FreeMemory(m_Hashes, m_Label);
        m_Hashes = hashes;
        m_Entries = entries;
        m_Capacity = capacity;
        m_Budget = RegistryInsertionBudget(capacity, m_Count);
        return true;
    }

    uint32_t* m_Hashes = nullptr;
    Entry* m_Entries = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    uint32_t m_Budget = 0;
    MemoryLabel m_Label;
};
