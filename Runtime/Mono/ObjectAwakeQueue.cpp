#include "Runtime/Mono/ObjectAwakeQueue.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Mono/ExecutionOrderTable.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
struct BucketRule
{
    const TypeRecord* type;
    int32_t bucket;
};

constexpr int kMaxBucketRules = 64;

// Filled by class registration on the main thread before any batch.
BucketRule g_Rules[kMaxBucketRules] = {};
int g_RuleCount = 0;
const TypeRecord* g_ComponentType = nullptr;
AwakeQueueLookup g_Lookup = nullptr;
AwakeQueueRegistryCalls g_Registry;

// The restriction value while GameObjects of a loaded batch wake.
constexpr uint32_t kGameObjectAwakeRestrictions = 4;
constexpr int32_t kLoadAwakeMode = 3;

bool InRange(uint32_t typeIndex, const TypeRecord* type)
{
    return typeIndex - type->typeIndex < type->descendantCount;
}

// The object is looked up again: an earlier awake may have destroyed it.
Object* StillExisting(const AwakeQueueItem& item)
{
    if (item.instanceID == 0)
        return nullptr;
    if (g_Lookup != nullptr)
        return g_Lookup(item.instanceID);
    return item.object;
}

int32_t RuleGroupOf(uint32_t typeIndex)
{
    const TypeRecord* narrowest = nullptr;
    int32_t bucket = -1;
    for (int i = 0; i < g_RuleCount; ++i)
    {
        const TypeRecord* type = g_Rules[i].type;
        if (!InRange(typeIndex, type))
            continue;
        if (narrowest == nullptr || type->descendantCount < narrowest->descendantCount)
        {
            narrowest = type;
            bucket = g_Rules[i].bucket;
        }
    }
    if (bucket >= 0)
        return bucket;
    if (g_ComponentType != nullptr && InRange(typeIndex, g_ComponentType))
        return kAwakeBucketOtherComponent;
    return kAwakeBucketOtherObject;
}

bool ByInstanceID(const AwakeQueueItem& a, const AwakeQueueItem& b)
{
    return a.instanceID < b.instanceID;
}

// The queued pointer only warms the cache ahead of the lookup by instance
// ID; a prefetch of a pointer whose object is gone is harmless.
constexpr size_t kPrefetchDistance = 8;

void PrefetchQueuedObject(const dynamic_array<AwakeQueueItem>& bucket, size_t index)
{
    if (index < bucket.size())
        __builtin_prefetch(bucket[index].object);
}

// The registry slot of an ID further ahead than its object: the lookup
// comes first.
constexpr size_t kLookupPrefetchDistance = 16;

// A found object is live, so more of it may be fetched ahead: the awake
// reads fields across its first lines.
constexpr size_t kTargetPrefetchDistance = 12;

constexpr size_t kInstancePrefetchDistance = 6;

// Only a strongly held managed object is kept where its handle says.
void PrefetchManagedObject(const Object* object)
{
    if (object == nullptr)
        return;
    const ManagedHandle& handle = object->GetManagedHandle();
    if (handle.mode == kManagedHandleStrong && handle.target != nullptr)
        __builtin_prefetch(handle.target);
}

void PrefetchObjectLines(const Object* object)
{
    if (object == nullptr)
        return;
    const char* base = reinterpret_cast<const char*>(object);
    __builtin_prefetch(base);
    __builtin_prefetch(base + 64);
    __builtin_prefetch(base + 128);
    __builtin_prefetch(base + 192);
    __builtin_prefetch(base + 256);
}

// The script bucket's order as one integer: the execution order ascending,
// then the instance ID descending, as CompareByExecutionOrder orders them.
uint64_t ExecutionOrderKey(int32_t order, InstanceID instanceID)
{
    const uint64_t high = static_cast<uint32_t>(order) ^ 0x80000000u;
    const uint64_t low = 0x7FFFFFFFu - static_cast<uint32_t>(instanceID);
    return high << 32 | (low & 0xFFFFFFFFu);
}

struct KeyedIndex
{
    uint64_t key;
    uint32_t index;
};

// The key's order and instance-ID parts, each less its smallest value,
// packed into as few bits as their ranges need: a batch's few orders and
// close instance IDs sort in three or four passes of a byte.
struct KeyRanges
{
    uint32_t lowestOrder = UINT32_MAX;
    uint32_t highestOrder = 0;
    uint32_t lowestID = UINT32_MAX;
    uint32_t highestID = 0;

    void Add(uint64_t key)
    {
        const uint32_t order = static_cast<uint32_t>(key >> 32);
        const uint32_t id = static_cast<uint32_t>(key);
        lowestOrder = std::min(lowestOrder, order);
        highestOrder = std::max(highestOrder, order);
        lowestID = std::min(lowestID, id);
        highestID = std::max(highestID, id);
    }
};

// Least significant byte first, each pass stable; the result is in `keys`
// again. Packing keeps the keys' order: the order part stays above the ID
// part and both keep their own order.
void RadixSortByKey(KeyedIndex* keys, KeyedIndex* spare, size_t count, const KeyRanges& ranges)
{
    if (count < 2)
        return;
    const int idBits = std::bit_width(ranges.highestID - ranges.lowestID);
    const int totalBits = idBits + std::bit_width(ranges.highestOrder - ranges.lowestOrder);
    const int passes = (totalBits + 7) / 8;
    uint32_t histograms[8][256] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t order = (keys[i].key >> 32) - ranges.lowestOrder;
        const uint64_t id = static_cast<uint32_t>(keys[i].key) - ranges.lowestID;
        const uint64_t packed = (order << idBits) | id;
        keys[i].key = packed;
        for (int byte = 0; byte < passes; ++byte)
            ++histograms[byte][(packed >> (8 * byte)) & 0xFF];
    }
    KeyedIndex* from = keys;
    KeyedIndex* to = spare;
    for (int byte = 0; byte < passes; ++byte)
    {
        uint32_t start = 0;
        for (uint32_t& bin : histograms[byte])
        {
            const uint32_t size = bin;
            bin = start;
            start += size;
        }
        const int shift = 8 * byte;
        for (size_t i = 0; i < count; ++i)
            to[histograms[byte][(from[i].key >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys)
        std::memcpy(static_cast<void*>(keys), from, count * sizeof(KeyedIndex));
}

uint32_t ReadErasureCount()
{
    return g_Registry.erasureCount != nullptr ? g_Registry.erasureCount() : 0;
}

// Reading an element's order looks its object up, so each order is read
// once, not once per comparison; the elements are then gathered in key
// order. `targets` gets, in the new order, the object each element would
// be awoken as, so that the awake need not look it up again while nothing
// has been erased since; false (targets empty) when the memory for that
// was not had, and the bucket is sorted without them.
bool SortByExecutionOrder(dynamic_array<AwakeQueueItem>& bucket, dynamic_array<Object*>& targets)
{
    const size_t count = bucket.size();
    if (count == 0)
    {
        targets.clear();
        return true;
    }
    dynamic_array<KeyedIndex> keyed(kMemTempAlloc);
    dynamic_array<KeyedIndex> spare(kMemTempAlloc);
    dynamic_array<Object*> found(kMemTempAlloc);
    dynamic_array<AwakeQueueItem> items(kMemTempAlloc);
    if (count > UINT32_MAX || !keyed.resize_uninitialized(count, true) || !spare.resize_uninitialized(count, true) ||
        !found.resize_uninitialized(count, true) || !items.resize_uninitialized(count, true) ||
        !targets.resize_uninitialized(count, true))
    {
        targets.clear();
        std::sort(bucket.begin(), bucket.end(), &CompareByExecutionOrder);
        return false;
    }
    KeyRanges ranges;
    for (size_t i = 0; i < count; ++i)
    {
        // The queued pointer may be stale: only prefetched, never read.
        if (i + kPrefetchDistance < count)
            PrefetchObjectLines(bucket[i + kPrefetchDistance].object);
        if (g_Registry.prefetch != nullptr && i + kLookupPrefetchDistance < count)
            g_Registry.prefetch(bucket[i + kLookupPrefetchDistance].instanceID);
        const AwakeQueueItem& item = bucket[i];
        // As GetExecutionOrderForObject and StillExisting find it.
        Object* object = item.instanceID != 0 ? FindObjectForAwake(item.instanceID) : nullptr;
        found[i] = item.instanceID == 0 ? nullptr : g_Lookup != nullptr ? object : item.object;
        const uint64_t key = ExecutionOrderKey(GetExecutionOrderForFoundObject(object, item.type), item.instanceID);
        keyed[i] = {key, static_cast<uint32_t>(i)};
        ranges.Add(key);
    }
    RadixSortByKey(keyed.data(), spare.data(), count, ranges);
    std::memcpy(static_cast<void*>(items.data()), bucket.data(), count * sizeof(AwakeQueueItem));
    for (size_t i = 0; i < count; ++i)
    {
        bucket[i] = items[keyed[i].index];
        targets[i] = found[keyed[i].index];
    }
    return true;
}

void CheckBucket(const dynamic_array<AwakeQueueItem>& bucket)
{
    for (size_t i = 0; i < bucket.size(); ++i)
    {
        if (Object* object = StillExisting(bucket[i]))
            object->CheckConsistency();
    }
}
} // namespace

void RegisterAwakeQueueBucket(const TypeRecord* type, int32_t bucket)
{
    if (type == nullptr || bucket < 0 || bucket >= kAwakeBucketCount)
        return;
    for (int i = 0; i < g_RuleCount; ++i)
    {
        if (g_Rules[i].type == type)
        {
            g_Rules[i].bucket = bucket;
            return;
        }
    }
    if (g_RuleCount < kMaxBucketRules)
        g_Rules[g_RuleCount++] = {type, bucket};
}

void UnregisterAwakeQueueBucket(const TypeRecord* type)
{
    for (int i = 0; i < g_RuleCount; ++i)
    {
        if (g_Rules[i].type != type)
            continue;
        g_Rules[i] = g_Rules[--g_RuleCount];
        return;
    }
}

void RegisterAwakeQueueComponentType(const TypeRecord* componentType)
{
    g_ComponentType = componentType;
}

void ClearAwakeQueueBuckets()
{
    g_RuleCount = 0;
    g_ComponentType = nullptr;
}

void RegisterAwakeQueueLookup(AwakeQueueLookup lookup)
{
    g_Lookup = lookup;
}

Object* FindObjectForAwake(InstanceID id)
{
    return g_Lookup != nullptr && id != 0 ? g_Lookup(id) : nullptr;
}

void RegisterAwakeQueueRegistryCalls(const AwakeQueueRegistryCalls& calls)
{
    g_Registry = calls;
}

bool CompareByExecutionOrder(const AwakeQueueItem& a, const AwakeQueueItem& b)
{
    const int32_t orderA = GetExecutionOrderForObject(a.instanceID, a.type);
    const int32_t orderB = GetExecutionOrderForObject(b.instanceID, b.type);
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}

ObjectAwakeQueue::ObjectAwakeQueue(MemoryLabel label)
{
    for (dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
        new (&bucket) dynamic_array<AwakeQueueItem>(label);
}

ObjectAwakeQueue::~ObjectAwakeQueue() = default;

void ObjectAwakeQueue::Reserve(size_t count)
{
    for (int32_t index = kAwakeBucketGameObject; index < kAwakeBucketCount; ++index)
        m_Buckets[index].reserve(count);
}

void ObjectAwakeQueue::Clear()
{
    for (dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
    {
        const MemoryLabel label = bucket.GetMemoryLabel();
        bucket.~dynamic_array<AwakeQueueItem>();
        new (&bucket) dynamic_array<AwakeQueueItem>(label);
    }
}

size_t ObjectAwakeQueue::GetCount() const
{
    size_t count = 0;
    for (const dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

int32_t ObjectAwakeQueue::BucketOf(const Object& object)
{
    return ComputeLoadGroup(object.GetType());
}

int32_t ObjectAwakeQueue::ComputeLoadGroup(const TypeRecord* type)
{
    if (type == nullptr)
        return kAwakeBucketOtherObject;
    const int32_t chosen = ExecutionOrderTable::GetLoadGroup(type);
    if (chosen >= 0 && chosen < kAwakeBucketCount)
        return chosen;
    return RuleGroupOf(type->typeIndex);
}

void ObjectAwakeQueue::Add(Object& object)
{
    m_Buckets[BucketOf(object)].push_back({&object, object.GetInstanceID(), object.GetType()});
}

void ObjectAwakeQueue::RegisterObjects()
{
    if (g_Registry.lock == nullptr || g_Registry.registerNoLock == nullptr || g_Registry.unlock == nullptr)
        return;
    g_Registry.lock();
    for (const dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
    {
        for (const AwakeQueueItem& item : bucket)
        {
            if (item.object != nullptr)
                g_Registry.registerNoLock(item.object);
        }
    }
    g_Registry.unlock();
}

void ObjectAwakeQueue::AwakeBucket(int32_t index, int32_t mode, bool checkConsistency)
{
    AwakeBucketWithTargets(index, mode, checkConsistency, nullptr, 0);
}

void ObjectAwakeQueue::AwakeBucketWithTargets(int32_t index, int32_t mode, bool checkConsistency,
                                              const dynamic_array<Object*>* targets, uint32_t erasures)
{
    dynamic_array<AwakeQueueItem>& bucket = m_Buckets[index];
    const bool checkedAlready = index == kAwakeBucketGameObject || index == kAwakeBucketTransform;
    if (checkConsistency && !checkedAlready)
        CheckBucket(bucket);
    const size_t known = targets != nullptr ? targets->size() : 0;
    // The size is read again: an awake may queue nothing here, but a bucket
    // is never shortened while it is walked.
    for (size_t i = 0; i < bucket.size(); ++i)
    {
        Object* object = nullptr;
        // An object found before is still its ID's while nothing was erased
        // (an ID that found nothing is asked again: a load may have made it).
        if (i < known && (*targets)[i] != nullptr && ReadErasureCount() == erasures)
        {
            if (i + kTargetPrefetchDistance < known)
                PrefetchObjectLines((*targets)[i + kTargetPrefetchDistance]);
            // Its lines are on their way by now: what its managed object
            // holds is fetched too.
            if (i + kInstancePrefetchDistance < known)
                PrefetchManagedObject((*targets)[i + kInstancePrefetchDistance]);
            object = (*targets)[i];
        }
        else
        {
            PrefetchQueuedObject(bucket, i + kPrefetchDistance);
            object = StillExisting(bucket[i]);
        }
        if (object != nullptr)
            object->AwakeAfterLoad(mode);
    }
}

void ObjectAwakeQueue::AwakeAll(int32_t mode, bool checkConsistency)
{
    if (checkConsistency)
    {
        CheckBucket(m_Buckets[kAwakeBucketGameObject]);
        CheckBucket(m_Buckets[kAwakeBucketTransform]);
    }
    dynamic_array<AwakeQueueItem>& scripts = m_Buckets[kAwakeBucketMonoBehaviour];
    // Without the registry's erasure count no object found is taken again.
    const bool countsErasures = g_Registry.erasureCount != nullptr;
    const uint32_t erasures = ReadErasureCount();
    dynamic_array<Object*> targets(kMemTempAlloc);
    const bool haveTargets = SortByExecutionOrder(scripts, targets) && countsErasures;
    for (int32_t index = 0; index < kAwakeBucketCount; ++index)
    {
        if (index == kAwakeBucketMonoBehaviour && haveTargets)
            AwakeBucketWithTargets(index, mode, checkConsistency, &targets, erasures);
        else
            AwakeBucket(index, mode, checkConsistency);
    }
}

void ObjectAwakeQueue::AwakeAllInInstanceIDOrder(bool checkConsistency)
{
    for (dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
        std::sort(bucket.begin(), bucket.end(), &ByInstanceID);
    if (checkConsistency)
    {
        CheckBucket(m_Buckets[kAwakeBucketGameObject]);
        CheckBucket(m_Buckets[kAwakeBucketTransform]);
    }
    for (int32_t index = 0; index < kAwakeBucketCount; ++index)
    {
        const bool restrict = index == kAwakeBucketGameObject && g_Registry.setRestrictions != nullptr;
        const uint32_t previous = restrict ? g_Registry.setRestrictions(kGameObjectAwakeRestrictions) : 0;
        AwakeBucket(index, kLoadAwakeMode, checkConsistency);
        if (restrict)
            g_Registry.setRestrictions(previous);
    }
}
