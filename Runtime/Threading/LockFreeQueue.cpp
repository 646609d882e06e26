#include "Runtime/Threading/LockFreeQueue.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

LockFreeQueue::LockFreeQueue(LockFreeQueueNode* dummy, MemoryLabel label) : m_Tail(dummy), m_Label(label)
{
    InitializeTaggedPointer(&m_Head, dummy, 0);
}

bool LockFreeQueue::IsEmpty() const
{
    const LockFreeQueueNode* dummy = static_cast<const LockFreeQueueNode*>(LoadTaggedPointer(&m_Head).pointer);
    return __atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE) == nullptr;
}

void* LockFreeQueue::PeekFirstPayload() const
{
    const LockFreeQueueNode* dummy = static_cast<const LockFreeQueueNode*>(LoadTaggedPointer(&m_Head).pointer);
    const LockFreeQueueNode* next =
        static_cast<const LockFreeQueueNode*>(__atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE));
    return next != nullptr ? next->LoadPayload(0) : nullptr;
}

void LockFreeQueue::Enqueue(LockFreeQueueNode* node)
{
    EnqueueList(node, node);
}

void LockFreeQueue::EnqueueList(LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    last->StoreNext(nullptr);
    // Producers serialise here; acq_rel so that the previous producer's
    // initialisation of its node happens before we link behind it.
    LockFreeQueueNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Release: a consumer that sees the link sees the payload written before
    // it. Until this store consumers see the queue end at `previous`, which
    // only delays these elements.
    __atomic_store_n(&previous->next, static_cast<LockFreeNode*>(first), __ATOMIC_RELEASE);
}

LockFreeQueueNode* LockFreeQueue::Dequeue()
{
    TaggedPointer observed = LoadTaggedPointer(&m_Head);
    for (;;)
    {
        LockFreeQueueNode* dummy = static_cast<LockFreeQueueNode*>(observed.pointer);
        // Acquire pairs with the producer's release of this link.
        LockFreeQueueNode* next = static_cast<LockFreeQueueNode*>(__atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE));
        if (next == nullptr)
            return nullptr;

        // Copied before the exchange: once `next` is the dummy, another
        // consumer may take it and hand it to a new owner.
        void* payload[LockFreeQueueNode::kPayloadWords];
        for (int i = 0; i < LockFreeQueueNode::kPayloadWords; ++i)
            payload[i] = next->LoadPayload(i);

        if (CompareExchangeTaggedPointer(&m_Head, observed, TaggedPointer{next, observed.tag + 1}))
        {
            for (int i = 0; i < LockFreeQueueNode::kPayloadWords; ++i)
                dummy->StorePayload(i, payload[i]);
            return dummy;
        }
    }
}

LockFreeQueue* CreateLockFreeQueue(MemoryLabel label)
{
    void* dummyMemory = AllocateMemory(sizeof(LockFreeQueueNode), 16, label, 0, __FILE__, __LINE__);
    if (dummyMemory == nullptr)
        return nullptr;
    void* queueMemory = AllocateMemory(sizeof(LockFreeQueue), alignof(LockFreeQueue), label, 0, __FILE__, __LINE__);
    if (queueMemory == nullptr)
    {
        FreeMemory(dummyMemory, label);
        return nullptr;
    }
    LockFreeQueueNode* dummy = LockFreeQueueNode::CreateIn(dummyMemory);
    return new (queueMemory) LockFreeQueue(dummy, label);
}

void DestroyLockFreeQueue(LockFreeQueue* queue, MemoryLabel label)
{
    if (queue == nullptr)
        return;
    FreeMemory(queue->GetTail(), queue->GetLabel());
    queue->~LockFreeQueue();
    FreeMemory(queue, label);
}

LockFreeQueueNode* DestroyLockFreeQueueKeepingLastNode(LockFreeQueue* queue, MemoryLabel label)
{
    if (queue == nullptr)
        return nullptr;
    LockFreeQueueNode* last = queue->GetTail();
    queue->~LockFreeQueue();
    FreeMemory(queue, label);
    return last;
}
