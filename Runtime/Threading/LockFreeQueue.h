#pragma once

// Intrusive multi-producer, multi-consumer FIFO with a dummy node: bundle
// queues, main-thread callback queues, message hand-over, deferred deletes.

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threading/AtomicTaggedPointer.h"
#include "Runtime/Threading/LockFreeNode.h"

#include <new>

// 32 bytes: the link and three payload words. The payload travels by copy: a
// dequeue hands back a different node carrying the payload that was enqueued.
//
// Payload words are read and written with relaxed atomics: a consumer that
// lost a race may still copy the payload of a node that its new owner is
// already refilling; its compare-exchange then rejects the copy.
struct LockFreeQueueNode : LockFreeNode
{
    static const int kPayloadWords = 3;

    void* payload[kPayloadWords];

    void* LoadPayload(int index) const { return __atomic_load_n(&payload[index], __ATOMIC_RELAXED); }
    void StorePayload(int index, void* value) { __atomic_store_n(&payload[index], value, __ATOMIC_RELAXED); }

    // Begins an empty node in raw memory with atomic stores only: pooled
    // nodes are made while a consumer that lost a race may still read them.
    static LockFreeQueueNode* CreateIn(void* memory)
    {
        LockFreeQueueNode* node = ::new (memory) LockFreeQueueNode; // no plain writes
        node->StoreNext(nullptr);
        for (int i = 0; i < kPayloadWords; ++i)
            node->StorePayload(i, nullptr);
        return node;
    }
};
static_assert(sizeof(LockFreeQueueNode) == 32);

class LockFreeQueue
{
public:
    // `dummy` is the first dummy node, its link null; see CreateLockFreeQueue.
    LockFreeQueue(LockFreeQueueNode* dummy, MemoryLabel label);

    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    bool IsEmpty() const;
    // The first payload word of the oldest element, or null; a hint that may
    // be stale at once. Only for queues whose nodes stay readable (pooled).
    void* PeekFirstPayload() const;

    // Any number of producers.
    void Enqueue(LockFreeQueueNode* node);
    void EnqueueList(LockFreeQueueNode* first, LockFreeQueueNode* last);

    // Any number of consumers. The caller owns the returned node, which carries
    // the dequeued element's payload; the element's own node stays behind as
    // the new dummy. Pools recycle the returned node, never the enqueued one.
    LockFreeQueueNode* Dequeue();

    MemoryLabel GetLabel() const { return m_Label; }
    LockFreeQueueNode* GetTail() const { return __atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE); }

private:
    // Consumers change the head and producers the tail: each on a cache line
    // of its own, so the two sides do not steal each other's line.
    static const int kCacheLineSize = 64;

    alignas(kCacheLineSize) TaggedPointer m_Head; // the current dummy and the tag of its last change
    alignas(kCacheLineSize) LockFreeQueueNode* m_Tail;
    MemoryLabel m_Label;
};

// The queue and its first dummy node, both under `label`, 16-byte aligned.
// Null when memory is exhausted.
LockFreeQueue* CreateLockFreeQueue(MemoryLabel label);

// Frees the node the tail points at under the queue's label, then the queue
// under `label`. Drain the queue first: remaining nodes are the owner's.
void DestroyLockFreeQueue(LockFreeQueue* queue, MemoryLabel label);
// Destroys the queue under `label` but hands its last node to the caller, for
// pooled nodes that a lagging consumer elsewhere may still read.
LockFreeQueueNode* DestroyLockFreeQueueKeepingLastNode(LockFreeQueue* queue, MemoryLabel label);
