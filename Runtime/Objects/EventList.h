#pragma once
// Listeners of one object, newest first, in 32-byte nodes of the
// "EventManager" pool. A walk holds an extra reference on every node it will
// visit, so listeners may add, remove or destroy during the walk.
#include <atomic>
#include <cstdint>

class FixedBlockPool;
class Object;

using EventCallback = void (*)(void* userData, Object* sender, int32_t eventKind);

enum EventKind : int32_t
{
    kEventBecameVisible = 0,
    kEventBecameInvisible = 1,
    kEventObjectDestroyed = 2,
    kEventAnimator = 3,
};

class EventListNode
{
public:
    void* userData;
    EventListNode* next;
    EventCallback callback;
    // 1 while registered, +1 per walk in progress over it.
    std::atomic<int32_t> referenceCount;
};
static_assert(sizeof(EventListNode) == 32, "a listener node is one 32-byte pool block");

class EventManager
{
public:
    EventManager();
    ~EventManager();

    EventListNode* AllocateNode();
    void FreeNode(EventListNode* node);
    void AddRef(EventListNode* node) { node->referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The node goes back to the pool when its count reaches 0.
    void Release(EventListNode* node);
    bool IsRegistered(const EventListNode* node) const
    {
        return node->referenceCount.load(std::memory_order_relaxed) > 1;
    }
    void ReleaseList(EventListNode* first);

    FixedBlockPool& GetPool() { return *m_Pool; }
    // Nodes taken from the pool and not yet returned.
    int32_t GetNodesInUse() const { return m_NodesInUse; }

private:
    FixedBlockPool* m_Pool;
    int32_t m_NodesInUse = 0;
};

// Created by the object sources' start-up, or on first use.
EventManager& GetEventManager();
void CreateEventManager();
void DestroyEventManager();

namespace EventList
{
void AddListener(Object* object, EventCallback callback, void* userData);
void RemoveListener(Object* object, EventCallback callback, void* userData);
bool HasListener(Object* object, EventCallback callback, void* userData);
void Invoke(Object* object, int32_t eventKind);
} // namespace EventList
