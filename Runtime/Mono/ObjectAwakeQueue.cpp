#include "Runtime/Mono/ObjectAwakeQueue.h"

#include <algorithm>
#include <cstdint>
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

// Reading an element's order looks its object up, so each order is read
// once, not once per comparison; the keys are sorted and the elements then
// moved to their places cycle by cycle.
void SortByExecutionOrder(dynamic_array<AwakeQueueItem>& bucket)
{
    const size_t count = bucket.size();
    dynamic_array<KeyedIndex> keyed(kMemTempAlloc);
    if (count > UINT32_MAX || !keyed.resize_uninitialized(count, true))
    {
        std::sort(bucket.begin(), bucket.end(), &CompareByExecutionOrder);
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        PrefetchQueuedObject(bucket, i + kPrefetchDistance);
        const AwakeQueueItem& item = bucket[i];
        keyed[i] = {ExecutionOrderKey(GetExecutionOrderForObject(item.instanceID, item.type), item.instanceID),
                    static_cast<uint32_t>(i)};
    }
    std::sort(keyed.begin(), keyed.end(), [](const KeyedIndex& a, const KeyedIndex& b) { return a.key < b.key; });
    // keyed[i].index is where the element for place i comes from; a place
    // that is filled points at itself.
    for (size_t start = 0; start < count; ++start)
    {
        if (keyed[start].index == start)
            continue;
        const AwakeQueueItem first = bucket[start];
        size_t place = start;
        while (keyed[place].index != start)
        {
            const size_t from = keyed[place].index;
            bucket[place] = bucket[from];
            keyed[place].index = static_cast<uint32_t>(place);
            place = from;
        }
        bucket[place] = first;
        keyed[place].index = static_cast<uint32_t>(place);
    }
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
    dynamic_array<AwakeQueueItem>& bucket = m_Buckets[index];
    const bool checkedAlready = index == kAwakeBucketGameObject || index == kAwakeBucketTransform;
    if (checkConsistency && !checkedAlready)
        CheckBucket(bucket);
    // The size is read again: an awake may queue nothing here, but a bucket
    // is never shortened while it is walked.
    for (size_t i = 0; i < bucket.size(); ++i)
    {
        PrefetchQueuedObject(bucket, i + kPrefetchDistance);
        if (Object* object = StillExisting(bucket[i]))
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
    SortByExecutionOrder(scripts);
    for (int32_t index = 0; index < kAwakeBucketCount; ++index)
        AwakeBucket(index, mode, checkConsistency);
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
