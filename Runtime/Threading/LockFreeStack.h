#pragma once

// Intrusive lock-free LIFO: free lists, the job scheduler's ready list.
// Header-only so that allocators below the threading library can keep their
// free blocks on it; only CreateLockFreeStack/DestroyLockFreeStack live in the
// threading library.

#include "Runtime/Threading/AtomicTaggedPointer.h"
#include "Runtime/Threading/LockFreeNode.h"

// Popped nodes must stay readable memory while another popper may still look
// at them: owners recycle them and free them only at shutdown.
class alignas(16) LockFreeStack
{
public:
    LockFreeStack() { InitializeTaggedPointer(&m_Top, nullptr, 0); }

    LockFreeStack(const LockFreeStack&) = delete;
    LockFreeStack& operator=(const LockFreeStack&) = delete;

    bool IsEmpty() const { return LoadHead().pointer == nullptr; }

    void Push(LockFreeNode* node) { PushList(node, node); }

    // Publishes a pre-linked run first..last with one compare-exchange.
    void PushList(LockFreeNode* first, LockFreeNode* last)
    {
        TaggedPointer observed = LoadHead();
        for (;;)
        {
            last->StoreNext(static_cast<LockFreeNode*>(observed.pointer));
            // The exchange is a full barrier: the run's links are visible to
            // whoever sees the new top.
            if (CompareExchangeTaggedPointer(&m_Top, observed, TaggedPointer{first, observed.tag + 1}))
                return;
        }
    }

    LockFreeNode* Pop()
    {
        TaggedPointer observed = LoadHead();
        for (;;)
        {
            if (observed.pointer == nullptr)
                return nullptr;
            LockFreeNode* top = static_cast<LockFreeNode*>(observed.pointer);
            if (TryPop(observed, top->LoadNext()))
                return top;
        }
    }

    // Detaches the whole chain; null when empty.
    LockFreeNode* PopAll()
    {
        TaggedPointer observed = LoadHead();
        for (;;)
        {
            if (observed.pointer == nullptr)
                return nullptr;
            if (CompareExchangeTaggedPointer(&m_Top, observed, TaggedPointer{nullptr, observed.tag + 1}))
                return static_cast<LockFreeNode*>(observed.pointer);
        }
    }

    // The {top, tag} word as it is now.
    TaggedPointer LoadHead() const { return LoadTaggedPointer(&m_Top); }

    // One pop attempt against a head and a top link observed earlier: fails,
    // refreshing `observed`, when any change happened since, even one that put
    // the same node back on top with a different link.
    bool TryPop(TaggedPointer& observed, LockFreeNode* observedNext)
    {
        return CompareExchangeTaggedPointer(&m_Top, observed, TaggedPointer{observedNext, observed.tag + 1});
    }

private:
    TaggedPointer m_Top;
};
static_assert(sizeof(LockFreeStack) == 16);

// A zeroed stack of its own under the Thread label; the nodes stay the owner's.
LockFreeStack* CreateLockFreeStack();
void DestroyLockFreeStack(LockFreeStack* stack);
