#include "Runtime/Objects/ObjectRegistry.h"

#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentStoreCalls.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Threading/Mutex.h"

namespace
{
// The one object lock: a function-local static so that static initialisers
// of any file may lock before this file's statics are constructed.
Mutex& ObjectLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

// Run-time IDs count down by two from here; only ever changed atomically.
std::atomic<int64_t> g_InstanceIDCounter{-10};

// Published once by Create on the main thread, before other threads start.
std::atomic<ObjectRegistry*> g_ObjectRegistry{nullptr};

std::atomic<const PersistentStoreCalls*> g_StoreCalls{nullptr};

// Main-thread words.
uint32_t g_OperationRestrictions = 0;
bool g_PlayModeActive = true;

// The shared table of a map that never had storage: one empty slot, so that
// lookups miss without a test for "no table".
struct EmptyTable
{
    uint32_t mask = 0;
    int32_t lowestKey = 0;
    void* retired = nullptr;
    uint32_t hash = kRegistrySlotEmpty;
    int32_t key = 0;
    void* value = nullptr;
};
EmptyTable g_EmptyTable;

const PersistentStoreCalls* StoreCalls()
{
    return g_StoreCalls.load(std::memory_order_acquire);
}

void TellStoreUnpersistent(Object* object, int32_t mode)
{
    const PersistentStoreCalls* calls = StoreCalls();
    if (calls != nullptr)
        calls->makeObjectUnpersistent(calls->store, object->GetInstanceID(), mode);
    object->SetIsPersistent(false);
}

void DestructAndFree(Object* object)
{
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeMemory(object, label);
}
} // namespace

const PersistentStoreCalls* SetPersistentStoreCalls(const PersistentStoreCalls* calls)
{
    return g_StoreCalls.exchange(calls, std::memory_order_acq_rel);
}

const PersistentStoreCalls* GetPersistentStoreCalls()
{
    return StoreCalls();
}

ObjectRegistry::Table* ObjectRegistry::AllocateTable(uint32_t capacity, MemoryLabel label)
{
    const size_t bytes = offsetof(Table, entries) + (sizeof(Entry) + 1) * capacity;
    auto* table = static_cast<Table*>(AllocateMemory(bytes, 8, label, kAllocateOptionNone, __FILE__, __LINE__));
    table->mask = (capacity - 1) * 8;
    table->lowestKey = std::numeric_limits<InstanceID>::max();
    table->retired = nullptr;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        Entry* entry = ::new (&table->entries[i]) Entry;
        entry->hash.store(kRegistrySlotEmpty, std::memory_order_relaxed);
        entry->key.store(0, std::memory_order_relaxed);
        entry->value.store(nullptr, std::memory_order_relaxed);
    }
    std::memset(StatesOf(table), kSlotTagEmpty, capacity);
    return table;
}

ObjectRegistry::ObjectRegistry(MemoryLabel label, uint32_t capacity) : m_Label(label)
{
    if (capacity == 0)
    {
        m_Table.store(reinterpret_cast<Table*>(&g_EmptyTable), std::memory_order_release);
        return;
    }
    m_Table.store(AllocateTable(capacity, label), std::memory_order_release);
    m_InsertionsLeft = RegistryInsertionBudget(capacity, 0);
}

ObjectRegistry::~ObjectRegistry()
{
    Table* table = m_Table.load(std::memory_order_acquire);
    while (table != nullptr && table != reinterpret_cast<Table*>(&g_EmptyTable))
    {
        Table* retired = table->retired;
        FreeMemory(table, m_Label);
        table = retired;
    }
}

void ObjectRegistry::Create()
{
    if (g_ObjectRegistry.load(std::memory_order_acquire) != nullptr)
        return;
    void* storage = AllocateLabelled(sizeof(ObjectRegistry), kMemBaseObject, 16, __FILE__, __LINE__);
    auto* registry = ::new (storage) ObjectRegistry(kMemBaseObject, kInitialCapacity);
    g_ObjectRegistry.store(registry, std::memory_order_release);
    RegisterObjectClass();
}

void ObjectRegistry::Destroy()
{
    ObjectRegistry* registry = g_ObjectRegistry.exchange(nullptr, std::memory_order_acq_rel);
    if (registry == nullptr)
        return;
    registry->~ObjectRegistry();
    FreeMemory(registry, kMemBaseObject);
}

ObjectRegistry* GetObjectRegistry()
{
    return g_ObjectRegistry.load(std::memory_order_acquire);
}

bool ObjectRegistry::Contains(InstanceID id) const
{
    const Table* table = m_Table.load(std::memory_order_acquire);
    const uint32_t hash = HashInstanceID(static_cast<uint32_t>(id));
    const uint32_t stored = hash & kRegistryHashMask;
    uint32_t slot = (hash & table->mask) >> 3;
    for (uint32_t step = 1;; ++step)
    {
        const Entry& entry = table->entries[slot];
        const uint32_t entryHash = entry.hash.load(std::memory_order_acquire);
        if (entryHash == stored && entry.key.load(std::memory_order_relaxed) == id)
            return true;
        if (entryHash == kRegistrySlotEmpty)
            return false;
        slot = (slot + step) & (table->mask >> 3);
    }
}

void ObjectRegistry::FreeRetiredTablesIfQuiet()
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    if (table->retired == nullptr || !IsMainThread() || m_Walks.load(std::memory_order_relaxed) != 0)
        return;
    Table* retired = table->retired;
    table->retired = nullptr;
    while (retired != nullptr)
    {
        Table* older = retired->retired;
        FreeMemory(retired, m_Label);
        retired = older;
    }
}

bool ObjectRegistry::Insert(Object* object)
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    if (table->retired != nullptr)
        return InsertBesideRetired(object);
    return InsertToTable(table, object);
}

bool ObjectRegistry::InsertBesideRetired(Object* object)
{
    // Only the main thread frees them, on the general path; elsewhere the
    // common cases stay as short as without them.
    if (IsMainThread())
        return InsertProbing(object, HashInstanceID(static_cast<uint32_t>(object->GetInstanceID())));
    return InsertToTable(m_Table.load(std::memory_order_relaxed), object);
}

inline bool ObjectRegistry::InsertToTable(Table* table, Object* object)
{
    const InstanceID id = object->GetInstanceID();
    const uint32_t hash = HashInstanceID(static_cast<uint32_t>(id));
    // Most insertions take a new ID into a free home slot of a table with
    // room: that case needs no callee-saved registers, whose saves would
    // queue in the store buffer behind this insertion's miss, and no probe
    // loop.
    if (m_InsertionsLeft != 0 && id < table->lowestKey)
    {
        const uint32_t home = (hash & table->mask) >> 3;
        uint8_t* states = StatesOf(table);
        const uint8_t homeState = states[home];
        const uint8_t homeTag = homeState & kSlotTagBits;
        if (homeTag <= kSlotTagDeleted)
        {
            if (homeTag == kSlotTagDeleted)
                --m_Deleted;
            else
                --m_InsertionsLeft;
            const uint32_t stored = hash & kRegistryHashMask;
            Entry& entry = table->entries[home];
            entry.key.store(id, std::memory_order_relaxed);
            entry.value.store(object, std::memory_order_relaxed);
            // Publishes key and object to lock-free readers.
            entry.hash.store(stored, std::memory_order_release);
            states[home] = static_cast<uint8_t>((homeState & ~kSlotTagBits) | TagOf(stored));
            ++m_Count;
            table->lowestKey = id;
            return true;
        }
        return InsertPastHome(object, hash);
    }
    return InsertProbing(object, hash);
}

bool ObjectRegistry::InsertPastHome(Object* object, uint32_t hash)
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    const InstanceID id = object->GetInstanceID();
    const uint32_t stored = hash & kRegistryHashMask;
    const uint32_t slotMask = table->mask >> 3;
    const uint32_t home = (hash & table->mask) >> 3;
    uint8_t* states = StatesOf(table);
    // The home slot is live: no duplicate to look for, and the first free
    // slot past it takes the entry.
    uint32_t slot = (home + 1) & slotMask;
    uint8_t slotTag = states[slot] & kSlotTagBits;
    for (uint32_t step = 2; slotTag > kSlotTagDeleted; ++step)
    {
        slot = (slot + step) & slotMask;
        slotTag = states[slot] & kSlotTagBits;
    }
    if (slotTag == kSlotTagDeleted)
        --m_Deleted;
    else
        --m_InsertionsLeft;
    Entry& entry = table->entries[slot];
    entry.key.store(id, std::memory_order_relaxed);
    entry.value.store(object, std::memory_order_relaxed);
    entry.hash.store(stored, std::memory_order_release);
    // A deleted slot keeps the count of the paths over it.
    states[slot] = static_cast<uint8_t>((states[slot] & ~kSlotTagBits) | TagOf(stored));
    ++m_Count;
    table->lowestKey = id;
    AddCrossings(table, home, slot);
    return true;
}

bool ObjectRegistry::InsertProbing(Object* object, uint32_t hash)
{
    if (m_InsertionsLeft == 0)
        Grow();
    Table* table = m_Table.load(std::memory_order_relaxed);
    // Off the main thread nothing can be freed: no call to find that out.
    if (table->retired != nullptr && IsMainThread())
    {
        FreeRetiredTablesIfQuiet();
        table = m_Table.load(std::memory_order_relaxed);
    }
    const InstanceID id = object->GetInstanceID();
    // An ID below every key the map ever took cannot be in it. Run-time IDs
    // count down past all earlier ones, so most insertions skip the search
    // for a duplicate and the entry lines it would fetch.
    const bool neverTaken = id < table->lowestKey;
    const uint32_t stored = hash & kRegistryHashMask;
    const uint8_t tag = TagOf(stored);
    const uint32_t slotMask = table->mask >> 3;
    const uint32_t home = (hash & table->mask) >> 3;
    uint8_t* states = StatesOf(table);
    uint32_t slot = home;
    uint32_t step = 1;
    // Live tags sit above both marks, so one test stops at empty and deleted
    // slots alike and a live slot costs a second test only on its tag.
    uint8_t slotTag = states[slot] & kSlotTagBits;
    if (neverTaken)
    {
        while (slotTag > kSlotTagDeleted)
        {
            slot = (slot + step++) & slotMask;
            slotTag = states[slot] & kSlotTagBits;
        }
    }
    else
    {
        while (slotTag > kSlotTagDeleted)
        {
            if (slotTag == tag && table->entries[slot].key.load(std::memory_order_relaxed) == id)
                return false;
            slot = (slot + step++) & slotMask;
            slotTag = states[slot] & kSlotTagBits;
        }
    }
    const uint32_t target = slot;
    if (slotTag == kSlotTagDeleted)
    {
        // The first deleted slot takes the entry, but the ID may still lie
        // on the rest of the path, up to its first empty slot.
        while (!neverTaken)
        {
            slot = (slot + step++) & slotMask;
            slotTag = states[slot] & kSlotTagBits;
            if (slotTag == kSlotTagEmpty)
                break;
            if (slotTag == tag && table->entries[slot].key.load(std::memory_order_relaxed) == id)
                return false;
        }
        --m_Deleted;
    }
    else
    {
        --m_InsertionsLeft;
    }
    Entry& entry = table->entries[target];
    entry.key.store(id, std::memory_order_relaxed);
    entry.value.store(object, std::memory_order_relaxed);
    // Publishes key and object to lock-free readers.
    entry.hash.store(stored, std::memory_order_release);
    // A deleted slot keeps the count of the paths over it.
    states[target] = static_cast<uint8_t>((states[target] & ~kSlotTagBits) | tag);
    ++m_Count;
    table->lowestKey = neverTaken ? id : table->lowestKey;
    if (target != home)
        AddCrossings(table, home, target);
    return true;
}

void ObjectRegistry::AddCrossings(Table* table, uint32_t home, uint32_t target)
{
    const uint32_t slotMask = table->mask >> 3;
    uint8_t* states = StatesOf(table);
    for (uint32_t at = home, step = 1; at != target; at = (at + step) & slotMask, ++step)
    {
        if ((states[at] & kCrossingsSaturated) != kCrossingsSaturated)
            states[at] = static_cast<uint8_t>(states[at] + kOneCrossing);
    }
}

uint32_t ObjectRegistry::RemoveCrossings(Table* table, uint32_t home, uint32_t target)
{
    const uint32_t slotMask = table->mask >> 3;
    uint8_t* states = StatesOf(table);
    uint32_t emptied = 0;
    for (uint32_t at = home, step = 1; at != target; at = (at + step) & slotMask, ++step)
    {
        // A saturated count no longer knows how many paths are left: the
        // slot keeps its mark until the table is rebuilt.
        uint8_t& state = states[at];
        if ((state & kCrossingsSaturated) == kCrossingsSaturated)
            continue;
        state = static_cast<uint8_t>(state - kOneCrossing);
        if (state != kSlotTagDeleted)
            continue;
        // No live entry lies beyond it on any path, so a lookup that stops
        // here misses nothing.
        table->entries[at].hash.store(kRegistrySlotEmpty, std::memory_order_release);
        state = kSlotTagEmpty;
        ++emptied;
    }
    return emptied;
}

void ObjectRegistry::InsertInto(Table* table, uint32_t storedHash, InstanceID key, Object* value)
{
    const uint32_t slotMask = table->mask >> 3;
    const uint32_t home = (storedHash & table->mask) >> 3;
    uint8_t* states = StatesOf(table);
    uint32_t slot = home;
    for (uint32_t step = 1; (states[slot] & kSlotTagBits) != kSlotTagEmpty; ++step)
        slot = (slot + step) & slotMask;
    Entry& entry = table->entries[slot];
    entry.key.store(key, std::memory_order_relaxed);
    entry.value.store(value, std::memory_order_relaxed);
    entry.hash.store(storedHash, std::memory_order_relaxed);
    states[slot] = TagOf(storedHash);
    AddCrossings(table, home, slot);
}

void ObjectRegistry::Erase(InstanceID id)
{
    // The shared empty table has no writer bytes.
    if (m_Count == 0)
        return;
    Table* table = m_Table.load(std::memory_order_relaxed);
    if (table->retired != nullptr)
    {
        EraseBesideRetired(id);
        return;
    }
    EraseFrom(table, id);
}

void ObjectRegistry::EraseBesideRetired(InstanceID id)
{
    // As for an insertion beside them.
    if (IsMainThread())
        EraseProbing(id, HashInstanceID(static_cast<uint32_t>(id)));
    else
        EraseFrom(m_Table.load(std::memory_order_relaxed), id);
}

inline void ObjectRegistry::EraseFrom(Table* table, InstanceID id)
{
    const uint32_t hash = HashInstanceID(static_cast<uint32_t>(id));
    // Most entries sit in their home slot: like an insertion's common case,
    // erasing from there keeps to registers that need no saving.
    const uint32_t home = (hash & table->mask) >> 3;
    Entry& entry = table->entries[home];
    __builtin_prefetch(&entry, 1);
    uint8_t* states = StatesOf(table);
    const uint8_t homeState = states[home];
    if ((homeState & kSlotTagBits) == TagOf(hash & kRegistryHashMask) && entry.key.load(std::memory_order_relaxed) == id)
    {
        const bool crossed = (homeState & ~kSlotTagBits) != 0;
        entry.hash.store(crossed ? kRegistrySlotDeleted : kRegistrySlotEmpty, std::memory_order_release);
        states[home] = crossed ? static_cast<uint8_t>(homeState & ~kSlotTagBits) | kSlotTagDeleted : kSlotTagEmpty;
        m_Deleted += crossed ? 1 : 0;
        --m_Count;
        m_Erasures.store(m_Erasures.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return;
    }
    EraseProbing(id, hash);
}

void ObjectRegistry::EraseProbing(InstanceID id, uint32_t hash)
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    if (table->retired != nullptr && IsMainThread())
        FreeRetiredTablesIfQuiet();
    const uint32_t stored = hash & kRegistryHashMask;
    const uint8_t tag = TagOf(stored);
    const uint32_t slotMask = table->mask >> 3;
    const uint32_t home = (hash & table->mask) >> 3;
    // Most entries sit in their home slot: its line is fetched while the
    // tags are read, and the entries the tags rule out are never read.
    __builtin_prefetch(&table->entries[home], 1);
    uint8_t* states = StatesOf(table);
    uint32_t slot = home;
    for (uint32_t step = 1;; ++step)
    {
        const uint8_t slotState = states[slot];
        const uint8_t slotTag = slotState & kSlotTagBits;
        if (slotTag == tag && table->entries[slot].key.load(std::memory_order_relaxed) == id)
        {
            // A slot that no other live entry's path passes over needs no
            // deleted mark and goes back to empty; the insertion it frees is
            // counted in only when the map next runs out of them.
            const bool crossed = (slotState & ~kSlotTagBits) != 0;
            table->entries[slot].hash.store(crossed ? kRegistrySlotDeleted : kRegistrySlotEmpty,
                                            std::memory_order_release);
            states[slot] = crossed ? static_cast<uint8_t>(slotState & ~kSlotTagBits) | kSlotTagDeleted : kSlotTagEmpty;
            m_Deleted += crossed ? 1 : 0;
            if (slot != home)
                m_Deleted -= RemoveCrossings(table, home, slot);
            --m_Count;
            // Only writers change the count, one at a time under the object
            // lock, so a plain release store does: a locked add would also
            // hold back every later load until this erasure's miss is served.
            m_Erasures.store(m_Erasures.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            return;
        }
        if (slotTag == kSlotTagEmpty)
            return;
        slot = (slot + step) & slotMask;
    }
}

void ObjectRegistry::EraseIfMapsTo(InstanceID id, const Object* object)
{
    if (Find(id) == object && Contains(id))
        Erase(id);
}

void ObjectRegistry::Grow()
{
    Table* old = m_Table.load(std::memory_order_relaxed);
    const bool hadStorage = old != reinterpret_cast<Table*>(&g_EmptyTable);
    const uint32_t oldCapacity = old->mask / 8 + 1;
    if (hadStorage)
    {
        // Erasures emptied every slot that no live entry's path passes
        // over: those insertions come back without a new table, its first
        // writes and their page faults. Only a map filled with live entries
        // and the deleted slots their paths cross is rebuilt.
        const uint32_t budget = RegistryInsertionBudget(oldCapacity, m_Count);
        const uint32_t room = budget > m_Deleted ? budget - m_Deleted : 0;
        if (room >= oldCapacity / 16)
        {
            m_InsertionsLeft = room;
            return;
        }
    }
    // Erase-and-insert churn uses up the insertions with deleted slots while
    // the live count stays small: such a map keeps its size instead of
    // doubling for ever.
    const uint32_t capacity = !hadStorage ? 64 : m_Count >= oldCapacity / 3 ? oldCapacity * 2 : oldCapacity;
    Table* table = AllocateTable(capacity, m_Label);
    if (hadStorage)
    {
        for (uint32_t slot = 0; slot < oldCapacity; ++slot)
        {
            const Entry& entry = old->entries[slot];
            const uint32_t hash = entry.hash.load(std::memory_order_relaxed);
            if (hash == kRegistrySlotEmpty || hash == kRegistrySlotDeleted)
                continue;
            InsertInto(table, hash, entry.key.load(std::memory_order_relaxed),
                       entry.value.load(std::memory_order_relaxed));
        }
        table->lowestKey = old->lowestKey;
        table->retired = old;
    }
    // Readers that loaded the old table finish on it before it is freed.
    m_Table.store(table, std::memory_order_release);
    m_InsertionsLeft = RegistryInsertionBudget(capacity, m_Count);
    m_Deleted = 0;
    FreeRetiredTablesIfQuiet();
}

void LockObjectRegistry()
{
    ObjectLock().Lock();
}

void UnlockObjectRegistry()
{
    ObjectLock().Unlock();
}

InstanceID AllocateInstanceID()
{
    // Relaxed: the ID only has to be unique; the registry's lock orders the rest.
    const int64_t value = g_InstanceIDCounter.fetch_sub(2, std::memory_order_relaxed) - 2;
    return static_cast<InstanceID>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int64_t GetInstanceIDCounter()
{
    return g_InstanceIDCounter.load(std::memory_order_relaxed);
}

void SetInstanceIDCounter(int64_t value)
{
    g_InstanceIDCounter.store(value, std::memory_order_relaxed);
}

void RegisterObjectNoLock(Object* object)
{
    object->CacheTypeIndex();
    ObjectRegistry* registry = GetObjectRegistry();
    if (registry != nullptr)
        registry->Insert(object);
}

void RegisterObject(Object* object)
{
    LockObjectRegistry();
    RegisterObjectNoLock(object);
    UnlockObjectRegistry();
}

Object* AssignInstanceIDAndRegister(Object* object)
{
    LockObjectRegistry();
    object->SetInstanceID(AllocateInstanceID());
    RegisterObjectNoLock(object);
    UnlockObjectRegistry();
    return object;
}

Object* ProduceObject(const TypeRecord* requiredType, const TypeRecord* type, InstanceID instanceID, MemoryLabel label,
                      ObjectCreationMode creationMode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* object = type->factory(label, creationMode);
    if (object == nullptr)
        return nullptr;

    const bool takeLock = creationMode != kObjectCreateRegistryLocked;
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        object->CacheTypeIndex();
        if (creationMode != kObjectCreateDeferRegistration)
        {
            if (takeLock)
                LockObjectRegistry();
            RegisterObjectNoLock(object);
            if (takeLock)
                UnlockObjectRegistry();
        }
    }
    else
    {
        if (takeLock)
            LockObjectRegistry();
        object->SetInstanceID(AllocateInstanceID());
        RegisterObjectNoLock(object);
        if (takeLock)
            UnlockObjectRegistry();
    }

    if (requiredType == nullptr || object->IsDerivedFrom(requiredType))
        return object;
    object->Reset();
    DestroySingleObject(object);
    return nullptr;
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        TellStoreUnpersistent(object, 1);
    LockObjectRegistry();
    object->UnregisterForDestruction();
    DestructAndFree(object);
    UnlockObjectRegistry();
}

void DestroyObjectByInstanceID(InstanceID instanceID, bool tellStore)
{
    if (tellStore)
    {
        const PersistentStoreCalls* calls = StoreCalls();
        if (calls != nullptr)
            calls->makeObjectUnpersistent(calls->store, instanceID, 0);
    }
    ObjectRegistry* registry = GetObjectRegistry();
    Object* object = registry != nullptr ? registry->Find(instanceID) : nullptr;
    if (object == nullptr)
        return;
    LockObjectRegistry();
    object->UnregisterForDestruction();
    DestructAndFree(object);
    UnlockObjectRegistry();
}

void DestroySingleObjectNoLock(Object* object)
{
    if (object == nullptr)
        return;
    object->UnregisterForDestruction();
    DestructAndFree(object);
}

void DestroySingleObjectWithoutStore(Object* object)
{
    if (object == nullptr)
        return;
    LockObjectRegistry();
    object->UnregisterForDestruction();
    DestructAndFree(object);
    UnlockObjectRegistry();
}

void DeleteObjectUnregistered(Object* object)
{
    if (object != nullptr)
        DestructAndFree(object);
}

uint32_t GetObjectOperationRestrictions()
{
    return g_OperationRestrictions;
}

uint32_t SetObjectOperationRestrictions(uint32_t value)
{
    const uint32_t previous = g_OperationRestrictions;
    g_OperationRestrictions = value;
    return previous;
}

bool IsPlayModeActive()
{
    return g_PlayModeActive;
}

void SetPlayModeActive(bool active)
{
    g_PlayModeActive = active;
}
