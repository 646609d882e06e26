#include "Runtime/Objects/EventList.h"

#include <new>

#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Main thread only.
EventManager* g_EventManager = nullptr;

// The node each walk in progress is visiting, innermost last (main thread).
// A removed node that no walk is visiting will not be reached by the walks
// that hold it, so their references are dropped at removal.
constexpr int kMaxTrackedWalks = 64;
EventListNode* g_WalkCurrent[kMaxTrackedWalks];
int g_WalkDepth = 0;

int32_t WalksVisiting(const EventListNode* node)
{
    int32_t count = 0;
    for (int i = 0; i < g_WalkDepth && i < kMaxTrackedWalks; ++i)
        count += g_WalkCurrent[i] == node ? 1 : 0;
    // Walks deeper than the table are counted as visiting: at worst the
    // block returns to the pool with the pool.
    if (g_WalkDepth > kMaxTrackedWalks)
        count += g_WalkDepth - kMaxTrackedWalks;
    return count;
}
} // namespace

EventManager::EventManager()
    : m_Pool(new (kMemManager, 16, __FILE__, __LINE__) FixedBlockPool(kMemManager, "EventManager", 32, 4096, 16))
{
}

EventManager::~EventManager()
{
    m_Pool->FreeAllChunks();
    DeleteLabelled(m_Pool, kMemManager);
}

EventListNode* EventManager::AllocateNode()
{
    void* block = m_Pool->Allocate();
    if (block == nullptr)
        return nullptr;
    ++m_NodesInUse;
    return ::new (block) EventListNode;
}

void EventManager::FreeNode(EventListNode* node)
{
    if (node == nullptr)
        return;
    --m_NodesInUse;
    m_Pool->Deallocate(node);
}

void EventManager::Release(EventListNode* node)
{
    if (node->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeNode(node);
}

void EventManager::ReleaseList(EventListNode* first)
{
    while (first != nullptr)
    {
        EventListNode* next = first->next;
        Release(first);
        first = next;
    }
}

void CreateEventManager()
{
    if (g_EventManager == nullptr)
        g_EventManager = new (kMemManager, 16, __FILE__, __LINE__) EventManager;
}

void DestroyEventManager()
{
    DeleteLabelled(g_EventManager, kMemManager);
    g_EventManager = nullptr;
}

EventManager& GetEventManager()
{
    CreateEventManager();
    return *g_EventManager;
}

namespace EventList
{
void AddListener(Object* object, EventCallback callback, void* userData)
{
    EventListNode* node = GetEventManager().AllocateNode();
    if (node == nullptr)
        return;
    node->userData = userData;
    node->callback = callback;
    node->referenceCount.store(1, std::memory_order_relaxed);
    EventListNode*& head = object->GetEventListHead();
    node->next = head;
    head = node;
}

void RemoveListener(Object* object, EventCallback callback, void* userData)
{
    EventListNode** link = &object->GetEventListHead();
    while (*link != nullptr)
    {
        EventListNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            // A walk standing on a node removed earlier still follows its
            // next link; it must not lead into this one.
            for (int i = 0; i < g_WalkDepth && i < kMaxTrackedWalks; ++i)
            {
                if (g_WalkCurrent[i] != nullptr && g_WalkCurrent[i]->next == node)
                    g_WalkCurrent[i]->next = node->next;
            }
            EventManager& manager = GetEventManager();
            const int32_t heldByWalks = node->referenceCount.load(std::memory_order_relaxed) - 1;
            const int32_t unreachable = heldByWalks - WalksVisiting(node);
            for (int32_t i = 0; i < unreachable; ++i)
                manager.Release(node);
            // The registration's own reference; a walk visiting the node drops the last.
            manager.Release(node);
            return;
        }
        link = &node->next;
    }
}

bool HasListener(Object* object, EventCallback callback, void* userData)
{
    for (EventListNode* node = object->GetEventListHead(); node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Invoke(Object* object, int32_t eventKind)
{
    EventListNode* head = object->GetEventListHead();
    if (head == nullptr)
        return;
    EventManager& manager = GetEventManager();
    for (EventListNode* node = head; node != nullptr; node = node->next)
        manager.AddRef(node);
    const int walk = g_WalkDepth++;
    EventListNode* node = head;
    while (node != nullptr)
    {
        if (walk < kMaxTrackedWalks)
            g_WalkCurrent[walk] = node;
        if (manager.IsRegistered(node))
            node->callback(node->userData, object, eventKind);
        EventListNode* next = node->next;
        if (walk < kMaxTrackedWalks)
            g_WalkCurrent[walk] = nullptr;
        manager.Release(node);
        node = next;
    }
    --g_WalkDepth;
}
} // namespace EventList
