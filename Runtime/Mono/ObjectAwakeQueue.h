#pragma once
// Objects waiting for AwakeAfterLoad, gathered in class buckets so that a
// batch awakes managers, GameObjects and Transforms before the components
// that rely on them, and script components last in script order.
//
// The scripting layer sits below the object model, so the class of each
// bucket, the lookup by instance ID and the script order are installed by
// the object model and the script sources at start-up (RegisterAwakeQueue*).
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;
struct TypeRecord;

struct AwakeQueueItem
{
    Object* object;
    InstanceID instanceID;
    const TypeRecord* type;
};

enum AwakeQueueBucket : int32_t
{
    kAwakeBucketGameManager = 0,
    kAwakeBucketGameObject = 1,
    kAwakeBucketTransform = 2,
    kAwakeBucketTexture = 3,
    kAwakeBucketShader = 4,
    kAwakeBucketMaterial = 5,
    kAwakeBucketTerrainData = 6,
    kAwakeBucketOtherObject = 7,
    kAwakeBucketCanvas = 8,
    kAwakeBucketGrid = 9,
    kAwakeBucketTilemap = 10,
    kAwakeBucketRigidbody = 11,
    kAwakeBucketCompositeCollider2D = 12,
    kAwakeBucketCollider2D = 13,
    kAwakeBucketOtherComponent = 14,
    kAwakeBucketAnimator = 15,
    kAwakeBucketSortingGroup = 16,
    kAwakeBucketMonoBehaviour = 17,
    kAwakeBucketCount = 18,
};

class ObjectAwakeQueue
{
public:
    explicit ObjectAwakeQueue(MemoryLabel label);
    ~ObjectAwakeQueue();
    ObjectAwakeQueue(const ObjectAwakeQueue&) = delete;
    ObjectAwakeQueue& operator=(const ObjectAwakeQueue&) = delete;

    void Reserve(size_t count);
    void Add(Object& object);
    // Bucket by bucket in index order; objects gone meanwhile are skipped.
    // With checkConsistency (loading) GameObjects and Transforms are all
    // checked first, the other buckets just before they are awoken.
    void AwakeAll(int32_t mode, bool checkConsistency);

    size_t GetCount() const;
    const dynamic_array<AwakeQueueItem>& GetBucket(int32_t bucket) const { return m_Buckets[bucket]; }
    static int32_t BucketOf(const Object& object);

private:
    dynamic_array<AwakeQueueItem> m_Buckets[kAwakeBucketCount];
};

// A class and its descendants go to the bucket; of several rules whose
// class an object belongs to, the narrowest class wins. Without a rule,
// components (Component's range) go to 14, anything else to 7. A rule for
// a class registered again replaces the old one; at most 64 rules.
void RegisterAwakeQueueBucket(const TypeRecord* type, int32_t bucket);
void RegisterAwakeQueueComponentType(const TypeRecord* componentType);
void ClearAwakeQueueBuckets();

using AwakeQueueLookup = Object* (*)(InstanceID id);
void RegisterAwakeQueueLookup(AwakeQueueLookup lookup);
// Script execution order of a script component; 0 when none installed.
using AwakeQueueScriptOrder = int32_t (*)(const Object& object);
void RegisterAwakeQueueScriptOrder(AwakeQueueScriptOrder order);
