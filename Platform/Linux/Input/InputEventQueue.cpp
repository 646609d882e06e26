#include "Platform/Linux/Input/InputEventQueue.h"

#include <algorithm>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The holder the queue lives in (named GUIEventManager by its owners).
InputEventQueue* g_GUIEventManager = nullptr;

void InitializeQueue(void*)
{
    CreateInputEventQueue();
}

void CleanupQueue(void*)
{
    DestroyInputEventQueue();
}

const RegisterRuntimeInitializeAndCleanup s_InputEventQueueRegistration(&InitializeQueue, &CleanupQueue, 0);
} // namespace

namespace
{
constexpr size_t kFirstSlotCount = 16;

// A popped or cleared slot lets go of its command name at once.
void ReleaseSlot(InputEvent& slot)
{
    if (slot.commandName != nullptr)
        slot = InputEvent();
}
} // namespace

bool InputEventQueue::Grow()
{
    // Oldest first from slot 0, then the added slots after them.
    std::rotate(m_Slots.begin(), m_Slots.begin() + static_cast<std::ptrdiff_t>(m_Head), m_Slots.end());
    m_Head = 0;
    const size_t wanted = m_Slots.empty() ? kFirstSlotCount : m_Slots.size() * 2;
    if (!m_Slots.reserve(wanted))
        return false;
    const InputEvent empty;
    while (m_Slots.size() < wanted)
        m_Slots.push_back(empty);
    return true;
}

void InputEventQueue::PushBack(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kMouseEnterWindow)
        return;
    if (m_Count == m_Slots.size() && !Grow())
        return;
    m_Slots[SlotIndex(m_Count)] = event;
    ++m_Count;
}

bool InputEventQueue::PopFront(InputEvent& event)
{
    if (m_Count == 0)
        return false;
    InputEvent& front = m_Slots[m_Head];
    event = front;
    ReleaseSlot(front);
    m_Head = (m_Head + 1) & (m_Slots.size() - 1);
    --m_Count;
    return true;
}

InputEvent* InputEventQueue::FindLatestForDisplay(int32_t displayIndex)
{
    for (size_t i = m_Count; i > 0; --i)
    {
        InputEvent& event = At(i - 1);
        if (event.displayIndex == displayIndex)
            return &event;
    }
    return nullptr;
}

void InputEventQueue::EraseAt(size_t index)
{
    if (index >= m_Count)
        return;
    for (size_t i = index; i + 1 < m_Count; ++i)
        At(i) = At(i + 1);
    ReleaseSlot(At(m_Count - 1));
    --m_Count;
}

void InputEventQueue::Clear()
{
    for (size_t i = 0; i < m_Count; ++i)
        ReleaseSlot(At(i));
    m_Head = 0;
    m_Count = 0;
}

InputEventQueue* InputEventQueueInstance()
{
    return g_GUIEventManager;
}

void CreateInputEventQueue()
{
    if (g_GUIEventManager != nullptr)
        return;
    g_GUIEventManager = new (kMemInput, 16, __FILE__, __LINE__) InputEventQueue;
}

void DestroyInputEventQueue()
{
    DeleteLabelled(g_GUIEventManager, kMemInput);
    g_GUIEventManager = nullptr;
}
