#include "Runtime/Mono/ObjectAwakeQueue.h"

#include <algorithm>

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
AwakeQueueScriptOrder g_ScriptOrder = nullptr;

bool InRange(uint32_t typeIndex, const TypeRecord* type)
{
    return typeIndex - type->typeIndex < type->descendantCount;
}

// The object is looked up again: an earlier awake may have destroyed it.
Object* StillExisting(const AwakeQueueItem& item)
{
    if (g_Lookup != nullptr)
        return g_Lookup(item.instanceID);
    return item.object;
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

void RegisterAwakeQueueScriptOrder(AwakeQueueScriptOrder order)
{
    g_ScriptOrder = order;
}

ObjectAwakeQueue::ObjectAwakeQueue(MemoryLabel label)
{
    for (dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
        new (&bucket) dynamic_array<AwakeQueueItem>(label);
}

ObjectAwakeQueue::~ObjectAwakeQueue() = default;

void ObjectAwakeQueue::Reserve(size_t count)
{
    for (dynamic_array<AwakeQueueItem>& bucket : m_Buckets)
        bucket.reserve(count);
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
    const uint32_t typeIndex = object.GetType()->typeIndex;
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

void ObjectAwakeQueue::Add(Object& object)
{
    m_Buckets[BucketOf(object)].push_back({&object, object.GetInstanceID(), object.GetType()});
}

void ObjectAwakeQueue::AwakeAll(int32_t mode, bool checkConsistency)
{
    if (checkConsistency)
    {
        CheckBucket(m_Buckets[kAwakeBucketGameObject]);
        CheckBucket(m_Buckets[kAwakeBucketTransform]);
    }
    dynamic_array<AwakeQueueItem>& scripts = m_Buckets[kAwakeBucketMonoBehaviour];
    if (g_ScriptOrder != nullptr && scripts.size() > 1)
    {
        std::stable_sort(scripts.begin(), scripts.end(), [](const AwakeQueueItem& a, const AwakeQueueItem& b) {
            return g_ScriptOrder(*a.object) < g_ScriptOrder(*b.object);
        });
    }
    for (int32_t index = 0; index < kAwakeBucketCount; ++index)
    {
        dynamic_array<AwakeQueueItem>& bucket = m_Buckets[index];
        const bool checkedAlready = index == kAwakeBucketGameObject || index == kAwakeBucketTransform;
        if (checkConsistency && !checkedAlready)
            CheckBucket(bucket);
        // The size is read again: an awake may queue nothing here, but a
        // bucket is never shortened while it is walked.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (Object* object = StillExisting(bucket[i]))
                object->AwakeAfterLoad(mode);
        }
    }
}
