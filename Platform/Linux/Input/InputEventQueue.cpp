#include "Platform/Linux/Input/InputEventQueue.h"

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

void InputEventQueue::PushBack(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kMouseEnterWindow)
        return;
    m_Events.push_back(event);
}

bool InputEventQueue::PopFront(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

InputEvent* InputEventQueue::FindLatestForDisplay(int32_t displayIndex)
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == displayIndex)
            return &*it;
    return nullptr;
}

void InputEventQueue::EraseAt(size_t index)
{
    if (index >= m_Events.size())
        return;
    // The deque moves whichever side of the position is shorter.
    m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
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
