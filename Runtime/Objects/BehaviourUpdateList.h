#pragma once
// The three per-frame passes over registered behaviours. Behaviours sit in
// buckets by execution order (ascending); each bucket has an active list,
// which the pass calls, and a pending list of those registered since the
// last pass began, so that a behaviour registered during a pass is first
// called in the next one. Main thread only, nothing locked.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class Behaviour;

// A head is a bare link; with its nodes it forms a circular list.
struct BehaviourListLink
{
    BehaviourListLink* prev = nullptr;
    BehaviourListLink* next = nullptr;
};

// The intrusive link by which a behaviour sits in one update list; unlinked
// when prev is null. Unlinks itself when destroyed, so that destroying a
// behaviour during a pass leaves no dangling link.
struct BehaviourListNode : BehaviourListLink
{
    explicit BehaviourListNode(Behaviour* ownerBehaviour = nullptr) : owner(ownerBehaviour) {}
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return prev != nullptr; }
    void RemoveFromList()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = nullptr;
        next = nullptr;
    }

    Behaviour* owner;
};

class BehaviourUpdateList
{
public:
    enum Pass
    {
        kUpdatePass,
        kFixedUpdatePass,
        kLateUpdatePass,
    };

    explicit BehaviourUpdateList(Pass pass);
    virtual ~BehaviourUpdateList();
    BehaviourUpdateList(const BehaviourUpdateList&) = delete;
    BehaviourUpdateList& operator=(const BehaviourUpdateList&) = delete;

    // Moves the node (from wherever it is) to the end of the order's pending
    // list; false only when a new bucket could not be allocated.
    bool AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    // One pass.
    virtual void Update();

    size_t GetBucketCount() const { return m_Buckets.size(); }

private:
    struct Bucket
    {
        BehaviourListLink active;
        BehaviourListLink pending;
    };
    struct OrderedBucket
    {
        OrderedBucket() = default;
        OrderedBucket(int32_t bucketOrder, Bucket* bucketLists) : order(bucketOrder), bucket(bucketLists) {}
        int32_t order = 0;
        Bucket* bucket = nullptr;
    };

    // The first bucket whose order is not below the given one.
    size_t LowerBound(int32_t order) const;
    void Call(Behaviour& behaviour) const;

    Pass m_Pass;
    dynamic_array<OrderedBucket> m_Buckets;
};

// Valid between the Behaviour class's initialisation and its clean-up.
BehaviourUpdateList& GetUpdateBehaviourUpdateList();
BehaviourUpdateList& GetFixedUpdateBehaviourUpdateList();
BehaviourUpdateList& GetLateUpdateBehaviourUpdateList();
bool BehaviourUpdateListsExist();
void CreateBehaviourUpdateLists();
void DestroyBehaviourUpdateLists();
