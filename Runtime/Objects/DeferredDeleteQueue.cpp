#include "Runtime/Objects/DeferredDeleteQueue.h"

#include <atomic>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/LockFreeQueue.h"

namespace
{
struct DeferredDeleteQueueRecord
{
    // Which queue the next frame-end pass deletes. Pushers load it with
    // acquire and the main thread stores the flip with release, so a push
    // that sees the new value is ordered after the pass that emptied the
    // old current queue: it can only land in a queue whose pass is still
    // ahead of it, never one deleted before its frame end.
    std::atomic<int32_t> current;
    LockFreeQueue* queues[2];
};

// Published with release once both queues exist; pushers load it with
// acquire. Creation and destruction run on the main thread at runtime
// start and stop, when no other thread pushes.
std::atomic<DeferredDeleteQueueRecord*> g_Queue{nullptr};

void DrainQueue(LockFreeQueue& queue)
{
    while (LockFreeQueueNode* node = queue.Dequeue())
    {
        auto* object = static_cast<DeferredDeletable*>(node->LoadPayload(0));
        FreeMemory(node, kMemThread);
        if (object != nullptr)
            object->DestroyDeferred();
    }
}

void ProcessAndFlip(DeferredDeleteQueueRecord& record)
{
    const int32_t current = record.current.load(std::memory_order_relaxed); // only the main thread stores it
    DrainQueue(*record.queues[current]);
    record.current.store((current + 1) & 1, std::memory_order_release);
}

void InitializeQueue(void*)
{
    CreateDeferredDeleteQueue();
}

void CleanupQueue(void*)
{
    DestroyDeferredDeleteQueue();
}

RegisterRuntimeInitializeAndCleanup s_DeferredDeleteRegistration(&InitializeQueue, &CleanupQueue, 0, nullptr);
} // namespace

void CreateDeferredDeleteQueue()
{
    if (g_Queue.load(std::memory_order_acquire) != nullptr)
        return;
    void* block = AllocateMemory(sizeof(DeferredDeleteQueueRecord), 16, kMemDefault, 0, "", __LINE__);
    if (block == nullptr)
        return;
    auto* record = new (block) DeferredDeleteQueueRecord();
    record->current.store(0, std::memory_order_relaxed);
    record->queues[0] = CreateLockFreeQueue(kMemThread);
    record->queues[1] = CreateLockFreeQueue(kMemThread);
    if (record->queues[0] == nullptr || record->queues[1] == nullptr)
    {
        for (LockFreeQueue* queue : record->queues)
        {
            if (queue != nullptr)
                DestroyLockFreeQueue(queue, kMemThread);
        }
        record->~DeferredDeleteQueueRecord();
        FreeMemory(block, kMemDefault);
        return;
    }
    g_Queue.store(record, std::memory_order_release);
}

void DestroyDeferredDeleteQueue()
{
    DeferredDeleteQueueRecord* record = g_Queue.load(std::memory_order_acquire);
    if (record == nullptr)
        return;
    // Both passes, so that both queues end empty and current is back.
    ProcessAndFlip(*record);
    ProcessAndFlip(*record);
    g_Queue.store(nullptr, std::memory_order_release);
    DestroyLockFreeQueue(record->queues[0], kMemThread);
    DestroyLockFreeQueue(record->queues[1], kMemThread);
    record->~DeferredDeleteQueueRecord();
    FreeMemory(record, kMemDefault);
}

bool DeferredDeleteQueueExists()
{
    return g_Queue.load(std::memory_order_acquire) != nullptr;
}

void QueueDeferredDelete(DeferredDeletable* object, bool nextFrame)
{
    if (object == nullptr)
        return;
    DeferredDeleteQueueRecord* record = g_Queue.load(std::memory_order_acquire);
    void* block = record != nullptr ? AllocateMemory(sizeof(LockFreeQueueNode), 16, kMemThread, 0, "", __LINE__)
                                    : nullptr;
    if (block == nullptr)
    {
        // No queue to wait in: the object's frame end cannot be honoured later.
        object->DestroyDeferred();
        return;
    }
    auto* node = LockFreeQueueNode::CreateIn(block);
    node->StorePayload(0, object);
    const int32_t current = record->current.load(std::memory_order_acquire);
    record->queues[nextFrame ? (current + 1) & 1 : current]->Enqueue(node);
}

void ProcessDeferredDeletes()
{
    if (DeferredDeleteQueueRecord* record = g_Queue.load(std::memory_order_acquire))
        ProcessAndFlip(*record);
}
