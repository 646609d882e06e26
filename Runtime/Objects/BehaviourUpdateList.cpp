#include "Runtime/Objects/BehaviourUpdateList.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Behaviour.h"

namespace
{
// Made by the Behaviour class's initialisation, main thread only.
BehaviourUpdateList* g_UpdateList = nullptr;
BehaviourUpdateList* g_FixedUpdateList = nullptr;
BehaviourUpdateList* g_LateUpdateList = nullptr;

void MakeEmpty(BehaviourListLink& head)
{
    head.prev = &head;
    head.next = &head;
}

bool IsEmpty(const BehaviourListLink& head)
{
    return head.next == &head;
}

void LinkAtEnd(BehaviourListLink& head, BehaviourListLink& link)
{
    link.prev = head.prev;
    link.next = &head;
    head.prev->next = &link;
    head.prev = &link;
}

// Moves every link of source, in order, onto the end of target.
void SpliceAtEnd(BehaviourListLink& target, BehaviourListLink& source)
{
    if (IsEmpty(source))
        return;
    BehaviourListLink* first = source.next;
    BehaviourListLink* last = source.prev;
    first->prev = target.prev;
    target.prev->next = first;
    last->next = &target;
    target.prev = last;
    MakeEmpty(source);
}

// Unlinks every link still in the list and clears its pointers, then the
// head's own: nothing is left pointing at a head that is about to go.
void UnlinkAll(BehaviourListLink& head)
{
    BehaviourListLink* link = head.next;
    while (link != &head && link != nullptr)
    {
        BehaviourListLink* following = link->next;
        link->prev = nullptr;
        link->next = nullptr;
        link = following;
    }
    head.prev = nullptr;
    head.next = nullptr;
}

BehaviourUpdateList* MakeList(BehaviourUpdateList::Pass pass)
{
    void* storage = AllocateMemory(sizeof(BehaviourUpdateList), alignof(BehaviourUpdateList), kMemBaseObject,
                                   kAllocateOptionNone, __FILE__, __LINE__);
    return ::new (storage) BehaviourUpdateList(pass);
}

void DeleteList(BehaviourUpdateList*& list)
{
    if (list == nullptr)
        return;
    list->~BehaviourUpdateList();
    FreeMemory(list, kMemBaseObject);
    list = nullptr;
}
} // namespace

BehaviourUpdateList::BehaviourUpdateList(Pass pass) : m_Pass(pass), m_Buckets(kMemBaseObject) {}

BehaviourUpdateList::~BehaviourUpdateList()
{
    for (OrderedBucket& entry : m_Buckets)
    {
        UnlinkAll(entry.bucket->active);
        UnlinkAll(entry.bucket->pending);
        FreeMemory(entry.bucket, kMemBaseObject);
    }
    m_Buckets.clear();
}

size_t BehaviourUpdateList::LowerBound(int32_t order) const
{
    size_t low = 0;
    size_t high = m_Buckets.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_Buckets[middle].order < order)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool BehaviourUpdateList::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    size_t index = LowerBound(executionOrder);
    if (index == m_Buckets.size() || m_Buckets[index].order != executionOrder)
    {
        void* storage =
            AllocateMemory(sizeof(Bucket), alignof(Bucket), kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
        if (storage == nullptr)
            return false;
        Bucket* bucket = ::new (storage) Bucket;
        MakeEmpty(bucket->active);
        MakeEmpty(bucket->pending);
        if (!m_Buckets.push_back({executionOrder, bucket}))
        {
            FreeMemory(bucket, kMemBaseObject);
            return false;
        }
        for (size_t i = m_Buckets.size() - 1; i > index; --i)
            m_Buckets[i] = m_Buckets[i - 1];
        m_Buckets[index] = {executionOrder, bucket};
    }
    node.RemoveFromList();
    LinkAtEnd(m_Buckets[index].bucket->pending, node);
    return true;
}

void BehaviourUpdateList::Call(Behaviour& behaviour) const
{
    switch (m_Pass)
    {
    case kUpdatePass:
        behaviour.Update();
        break;
    case kFixedUpdatePass:
        behaviour.FixedUpdate();
        break;
    case kLateUpdatePass:
        behaviour.LateUpdate();
        break;
    }
}

void BehaviourUpdateList::Update()
{
    for (OrderedBucket& entry : m_Buckets)
        SpliceAtEnd(entry.bucket->active, entry.bucket->pending);

    // Buckets are found again by order after each one: a callee may add an
    // order, which shifts the array (the new bucket's active list is empty).
    // Buckets are never removed while the list lives.
    for (size_t index = 0; index < m_Buckets.size();)
    {
        const int32_t order = m_Buckets[index].order;
        Bucket& bucket = *m_Buckets[index].bucket;
        BehaviourListLink pass;
        MakeEmpty(pass);
        SpliceAtEnd(pass, bucket.active);
        // The first link is read again after every call: the callee may
        // unlink or destroy any behaviour, itself included.
        while (!IsEmpty(pass))
        {
            auto* node = static_cast<BehaviourListNode*>(pass.next);
            node->RemoveFromList();
            LinkAtEnd(bucket.active, *node);
            Call(*node->owner);
        }
        index = LowerBound(order) + 1;
    }
}

BehaviourUpdateList& GetUpdateBehaviourUpdateList()
{
    return *g_UpdateList;
}

BehaviourUpdateList& GetFixedUpdateBehaviourUpdateList()
{
    return *g_FixedUpdateList;
}

BehaviourUpdateList& GetLateUpdateBehaviourUpdateList()
{
    return *g_LateUpdateList;
}

bool BehaviourUpdateListsExist()
{
    return g_UpdateList != nullptr;
}

void CreateBehaviourUpdateLists()
{
    if (g_UpdateList != nullptr)
        return;
    g_UpdateList = MakeList(BehaviourUpdateList::kUpdatePass);
    g_FixedUpdateList = MakeList(BehaviourUpdateList::kFixedUpdatePass);
    g_LateUpdateList = MakeList(BehaviourUpdateList::kLateUpdatePass);
}

void DestroyBehaviourUpdateLists()
{
    DeleteList(g_UpdateList);
    DeleteList(g_FixedUpdateList);
    DeleteList(g_LateUpdateList);
}
