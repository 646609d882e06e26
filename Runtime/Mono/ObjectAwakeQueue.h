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

    // Room in the buckets 1 to 17 (managers come few).
    void Reserve(size_t count);
    void Add(Object& object);
    // Enters every queued object into the instance-ID map under one hold of
    // the registry lock (loading publishes its objects before they wake).
    void RegisterObjects();
    // Bucket by bucket in index order; objects gone meanwhile are skipped.
    // The script bucket is first sorted by execution order, equal orders
    // from the highest instance ID down; the other buckets keep the order of
    // adding. With checkConsistency GameObjects and Transforms are all
    // checked first, the other buckets just before they are awoken.
    void AwakeAll(int32_t mode, bool checkConsistency);
    // The loading order: every bucket by ascending instance ID, awake mode
    // 3, with the operation restrictions at 4 while GameObjects wake.
    void AwakeAllInInstanceIDOrder(bool checkConsistency = false);
    void Clear();

    size_t GetCount() const;
    const dynamic_array<AwakeQueueItem>& GetBucket(int32_t bucket) const { return m_Buckets[bucket]; }
    static int32_t BucketOf(const Object& object);
    // The execution-order table's group of the type when it names one,
    // else the group of the narrowest registered class the type lies in.
    static int32_t ComputeLoadGroup(const TypeRecord* type);

private:
    void AwakeBucket(int32_t index, int32_t mode, bool checkConsistency);
    // targets: the objects the elements were found as, taken again while the
    // registry's erasure count is still `erasures`.
    void AwakeBucketWithTargets(int32_t index, int32_t mode, bool checkConsistency,
                                const dynamic_array<Object*>* targets, uint32_t erasures);

    dynamic_array<AwakeQueueItem> m_Buckets[kAwakeBucketCount];
};
using AwakeFromLoadQueue = ObjectAwakeQueue;

// Lower execution order first; equal orders: the higher instance ID first,
// so no two different elements compare equal.
bool CompareByExecutionOrder(const AwakeQueueItem& a, const AwakeQueueItem& b);

// A class and its descendants go to the bucket; of several rules whose
// class an object belongs to, the narrowest class wins. Without a rule,
// components (Component's range) go to 14, anything else to 7. A rule for
// a class registered again replaces the old one; at most 64 rules.
void RegisterAwakeQueueBucket(const TypeRecord* type, int32_t bucket);
void UnregisterAwakeQueueBucket(const TypeRecord* type);
void RegisterAwakeQueueComponentType(const TypeRecord* componentType);
void ClearAwakeQueueBuckets();

// The object of an ID, loaded through the persistent store when the map
// does not hold it; without an installed lookup nothing is found.
using AwakeQueueLookup = Object* (*)(InstanceID id);
void RegisterAwakeQueueLookup(AwakeQueueLookup lookup);
Object* FindObjectForAwake(InstanceID id);

// The object model's registry calls that RegisterObjects and the loading
// order need; without them those steps do nothing.
struct AwakeQueueRegistryCalls
{
    void (*lock)() = nullptr;
    void (*registerNoLock)(Object* object) = nullptr;
    void (*unlock)() = nullptr;
    // Returns the previous restrictions.
    uint32_t (*setRestrictions)(uint32_t value) = nullptr;
    // Counts the registry's erasures: while it stays, objects found before
    // are found again and need not be looked up once more.
    uint32_t (*erasureCount)() = nullptr;
    // Fetches what a lookup of the ID will read; only a hint.
    void (*prefetch)(InstanceID id) = nullptr;
};
void RegisterAwakeQueueRegistryCalls(const AwakeQueueRegistryCalls& calls);
