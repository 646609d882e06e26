#pragma once
// The process-wide map from InstanceID to the live object, the instance-ID
// counter, the one recursive object lock, object production and the destroy
// operations.
//
// Main-thread lookups read the map without the lock while other threads may
// insert and grow it under the lock. Entries are published with a release
// store of their hash after key and object, and a grown table is published
// whole by one pointer store, so a reader sees either the old table or the
// new one, each consistent. Only the main thread reads without the lock, so
// a replaced table is freed once the main thread itself changes the map
// under the lock (it cannot be inside a lookup then), unless it is walking
// the entries at the time.
#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Objects/RegistryHash.h"

class Object;
struct TypeRecord;

class ObjectRegistry
{
public:
    struct Entry
    {
        std::atomic<uint32_t> hash;
        std::atomic<InstanceID> key;
        std::atomic<Object*> value;
    };

    static constexpr uint32_t kInitialCapacity = 262144;

    // capacity 0: the shared empty table until the first insertion.
    ObjectRegistry(MemoryLabel label, uint32_t capacity);
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // The global map and the Object class; run by the object sources' start-up.
    static void Create();
    static void Destroy();

    // Null on a miss; an entry may also hold null, which callers treat alike.
    Object* Find(InstanceID id) const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        const uint32_t hash = HashInstanceID(static_cast<uint32_t>(id));
        const uint32_t stored = hash & kRegistryHashMask;
        const uint32_t slotMask = table->mask >> 3;
        uint32_t slot = (hash & table->mask) >> 3;
        for (uint32_t step = 1;; ++step)
        {
            const Entry& entry = table->entries[slot];
            const uint32_t entryHash = entry.hash.load(std::memory_order_acquire);
            if (entryHash == stored && entry.key.load(std::memory_order_relaxed) == id)
                return entry.value.load(std::memory_order_relaxed);
            if (entryHash == kRegistrySlotEmpty)
                return nullptr;
            slot = (slot + step) & slotMask;
        }
    }
    // Fetches the ID's first slot ahead of a Find of it; no effect else.
    void Prefetch(InstanceID id) const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        __builtin_prefetch(&table->entries[(HashInstanceID(static_cast<uint32_t>(id)) & table->mask) >> 3]);
    }
    bool Contains(InstanceID id) const;
    // False when the ID is present already: the first object stays.
    bool Insert(Object* object);
    void Erase(InstanceID id);
    // Erases only when the entry maps to this object, so destroying an object
    // whose insertion was refused cannot drop the object that holds the ID.
    void EraseIfMapsTo(InstanceID id, const Object* object);
    void Grow();

    // Counts erasures: while it stays the same, every object an earlier
    // lookup found is still the one its ID maps to.
    uint32_t GetErasureCount() const { return m_Erasures.load(std::memory_order_acquire); }
    uint32_t GetCapacity() const { return m_Table.load(std::memory_order_acquire)->mask / 8 + 1; }
    uint32_t GetCount() const { return m_Count; }
    uint32_t GetInsertionsLeft() const { return m_InsertionsLeft; }

    // Calls visit(key, object) for every live slot in slot order.
    template<typename Visit> void ForEachEntry(Visit&& visit) const
    {
        // A visitor that makes objects may grow the map under this walk.
        WalkGuard walking(m_Walks);
        const Table* table = m_Table.load(std::memory_order_acquire);
        const uint32_t capacity = table->mask / 8 + 1;
        for (uint32_t slot = 0; slot < capacity; ++slot)
        {
            const Entry& entry = table->entries[slot];
            const uint32_t hash = entry.hash.load(std::memory_order_acquire);
            if (hash == kRegistrySlotEmpty || hash == kRegistrySlotDeleted)
                continue;
            visit(entry.key.load(std::memory_order_relaxed), entry.value.load(std::memory_order_relaxed));
        }
    }

private:
    struct Table
    {
        uint32_t mask; // (capacity - 1) * 8
        // No key below it was ever inserted into the map, erased ones
        // included; the largest ID in a table that never took one. Only
        // writers touch it, under the lock.
        InstanceID lowestKey;
        Table* retired; // the table this one replaced, still readable
        Entry entries[1];
    };

    class WalkGuard
    {
    public:
        explicit WalkGuard(std::atomic<uint32_t>& walks) : m_Walks(walks) { m_Walks.fetch_add(1, std::memory_order_relaxed); }
        ~WalkGuard() { m_Walks.fetch_sub(1, std::memory_order_relaxed); }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        std::atomic<uint32_t>& m_Walks;
    };

    // Behind the entries, one byte per slot that only the writers touch,
    // under the lock, as dense as a lookup's cache and page footprint
    // allows. Its low half mirrors the entry's state (empty, deleted, or
    // live with three bits of its hash), so writers probe these bytes and
    // read only the entries whose bits match. Its high half counts how many
    // live entries' probe paths pass over the slot (15: that many or more);
    // a slot no path passes can be empty instead of deleted without hiding
    // any live entry from a lookup. An empty slot's count is always 0.
    static constexpr uint8_t kSlotTagEmpty = 0;
    static constexpr uint8_t kSlotTagDeleted = 1;
    static constexpr uint8_t kSlotTagBits = 0x0F;
    static constexpr uint8_t kOneCrossing = 0x10;
    static constexpr uint8_t kCrossingsSaturated = 0xF0;
    static uint8_t TagOf(uint32_t hash) { return static_cast<uint8_t>(0x08u | (hash >> 29)); }
    static uint8_t* StatesOf(Table* table) { return reinterpret_cast<uint8_t*>(table->entries + table->mask / 8 + 1); }

    static Table* AllocateTable(uint32_t capacity, MemoryLabel label);
    // Under the lock: frees the tables the current one replaced when no
    // lock-free reader can still be on one.
    void FreeRetiredTablesIfQuiet();
    // Insert and Erase while replaced tables are kept: a writer on the main
    // thread frees them first, on the general path.
    bool InsertBesideRetired(Object* object);
    void EraseBesideRetired(InstanceID id);
    // Insert and Erase with nothing to free first: their common cases, then
    // the general paths.
    bool InsertToTable(Table* table, Object* object);
    void EraseFrom(Table* table, InstanceID id);
    // The general paths, from the hash of the ID on.
    bool InsertProbing(Object* object, uint32_t hash);
    void EraseProbing(InstanceID id, uint32_t hash);
    // A new ID into a table with room, its home slot live.
    bool InsertPastHome(Object* object, uint32_t hash);
    static void InsertInto(Table* table, uint32_t storedHash, InstanceID key, Object* value);
    // The slots before target on the probe path from home each gain or lose
    // one crossing; a deleted slot left with none becomes empty. Returns how
    // many deleted slots were emptied.
    static void AddCrossings(Table* table, uint32_t home, uint32_t target);
    static uint32_t RemoveCrossings(Table* table, uint32_t home, uint32_t target);

    std::atomic<Table*> m_Table;
    mutable std::atomic<uint32_t> m_Walks{0};
    // Raised with release after the entry is marked deleted, so a reader
    // that sees the old count with acquire saw no erasure since. Written
    // only by erasures, which hold the object lock.
    std::atomic<uint32_t> m_Erasures{0};
    uint32_t m_Count = 0;
    uint32_t m_InsertionsLeft = 0;
    // Deleted slots that some live entry's probe path still passes over.
    uint32_t m_Deleted = 0;
    MemoryLabel m_Label;
};

// Null before Create and after Destroy.
ObjectRegistry* GetObjectRegistry();

void LockObjectRegistry();
void UnlockObjectRegistry();

InstanceID AllocateInstanceID();
// The counter behind AllocateInstanceID; test fixtures set it to start over.
int64_t GetInstanceIDCounter();
void SetInstanceIDCounter(int64_t value);

Object* AssignInstanceIDAndRegister(Object* object);
void RegisterObject(Object* object);
void RegisterObjectNoLock(Object* object);

// Null for a missing type or factory, a failed factory, or an object outside
// the required type's range (which is reset and destroyed first).
Object* ProduceObject(const TypeRecord* requiredType, const TypeRecord* type, InstanceID instanceID, MemoryLabel label,
                      ObjectCreationMode creationMode);

void DestroySingleObject(Object* object);
void DestroyObjectByInstanceID(InstanceID instanceID, bool tellStore);
void DestroySingleObjectNoLock(Object* object);
void DestroySingleObjectWithoutStore(Object* object);
void DeleteObjectUnregistered(Object* object);

inline constexpr uint32_t kObjectRestrictionNoImmediateDestroy = 1;
inline constexpr uint32_t kObjectRestrictionSendMessageFlagged = 4;
uint32_t GetObjectOperationRestrictions();
uint32_t SetObjectOperationRestrictions(uint32_t value);
bool IsPlayModeActive();
void SetPlayModeActive(bool active);
