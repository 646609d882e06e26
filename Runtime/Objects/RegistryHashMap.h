#pragma once
// The open-addressing layout of the object model's registries for callers
// on one thread (or under their own lock): entries {stored hash, key, value},
// triangular probing, growth to twice the capacity (64 from none) when the
// insertions left reach 0. Keys are class IDs or interned name pointers.
#include <cstdint>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/RegistryHash.h"

struct RegistryIntKey
{
    static uint32_t Hash(int32_t key) { return HashInstanceID(static_cast<uint32_t>(key)); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

struct RegistryNameKey
{
    static uint32_t Hash(const char* key) { return HashTypeName(key); }
    // By pointer first: registered names are mostly the same literal.
    static bool Equal(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }
};

template<typename Key, typename Value, typename Traits> class RegistryHashMap
{
public:
    struct Entry
    {
        uint32_t hash;
        Key key;
        Value value;
    };

    explicit RegistryHashMap(MemoryLabel label) : m_Label(label) {}
    ~RegistryHashMap() { FreeMemory(m_Entries, m_Label); }
    RegistryHashMap(const RegistryHashMap&) = delete;
    RegistryHashMap& operator=(const RegistryHashMap&) = delete;

    Value* Find(Key key)
    {
        if (m_Capacity == 0)
            return nullptr;
        const uint32_t stored = Traits::Hash(key) & kRegistryHashMask;
        // Probes start from the stored hash so that entries placed by Grow are found.
        uint32_t slot = stored & (m_Capacity - 1);
        for (uint32_t step = 1;; ++step)
        {
            Entry& entry = m_Entries[slot];
            if (entry.hash == stored && Traits::Equal(entry.key, key))
                return &entry.value;
            if (entry.hash == kRegistrySlotEmpty)
                return nullptr;
            slot = (slot + step) & (m_Capacity - 1);
        }
    }
    const Value* Find(Key key) const { return const_cast<RegistryHashMap*>(this)->Find(key); }

    // Inserts when absent; the value slot of the key either way.
    Value& Insert(Key key, const Value& value, bool* inserted = nullptr)
    {
        if (Value* existing = Find(key))
        {
            if (inserted != nullptr)
                *inserted = false;
            return *existing;
        }
        if (m_InsertionsLeft == 0)
            Grow();
        const uint32_t stored = Traits::Hash(key) & kRegistryHashMask;
        uint32_t slot = stored & (m_Capacity - 1);
        Entry* firstDeleted = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            Entry& entry = m_Entries[slot];
            if (entry.hash == kRegistrySlotDeleted && firstDeleted == nullptr)
                firstDeleted = &entry;
            if (entry.hash == kRegistrySlotEmpty)
            {
                Entry* target = firstDeleted != nullptr ? firstDeleted : &entry;
                if (firstDeleted == nullptr)
                    --m_InsertionsLeft;
                target->hash = stored;
                target->key = key;
                target->value = value;
                ++m_Count;
                if (inserted != nullptr)
                    *inserted = true;
                return target->value;
            }
            slot = (slot + step) & (m_Capacity - 1);
        }
    }

    template<typename Visit> void ForEach(Visit&& visit) const
    {
        for (uint32_t slot = 0; slot < m_Capacity; ++slot)
        {
            const Entry& entry = m_Entries[slot];
            if (entry.hash != kRegistrySlotEmpty && entry.hash != kRegistrySlotDeleted)
                visit(entry.key, entry.value);
        }
    }

    uint32_t GetCount() const { return m_Count; }

private:
    void Grow()
    {
        const uint32_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
        auto* entries = static_cast<Entry*>(
            AllocateMemory(sizeof(Entry) * capacity, 8, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        for (uint32_t i = 0; i < capacity; ++i)
            entries[i].hash = kRegistrySlotEmpty;
        for (uint32_t slot = 0; slot < m_Capacity; ++slot)
        {
            const Entry& old = m_Entries[slot];
            if (old.hash == kRegistrySlotEmpty || old.hash == kRegistrySlotDeleted)
                continue;
            uint32_t target = old.hash & (capacity - 1);
            for (uint32_t step = 1; entries[target].hash != kRegistrySlotEmpty; ++step)
                target = (target + step) & (capacity - 1);
            entries[target] = old;
        }
        FreeMemory(m_Entries, m_Label);
        m_Entries = entries;
        m_Capacity = capacity;
        m_InsertionsLeft = RegistryInsertionBudget(capacity, m_Count);
    }

    Entry* m_Entries = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    uint32_t m_InsertionsLeft = 0;
    MemoryLabel m_Label;
};
