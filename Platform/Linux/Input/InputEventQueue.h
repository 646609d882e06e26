#pragma once
// The one process-wide queue of input events: the window's event pump
// appends, the immediate-mode GUI and the scripts' Event class consume, the
// end of the frame empties it. Main thread only.
#include <cstddef>
#include <deque>

#include "Platform/Linux/Input/InputEvent.h"

class InputEventQueue
{
public:
    // Events that carry nothing (kIgnore) or only announce the pointer's
    // entry (kMouseEnterWindow) are not queued.
    void PushBack(const InputEvent& event);
    bool PopFront(InputEvent& event);
    size_t Size() const { return m_Events.size(); }
    // Callers pass 0 to Size() - 1.
    InputEvent& At(size_t index) { return m_Events[index]; }
    const InputEvent& At(size_t index) const { return m_Events[index]; }
    // The newest event of the display; null when there is none.
    InputEvent* FindLatestForDisplay(int32_t displayIndex);
    // Out-of-range positions are ignored.
    void EraseAt(size_t index);
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// Exists from the runtime initialisation to its clean-up; null outside.
InputEventQueue* InputEventQueueInstance();
// The runtime initialise-and-cleanup entries (order 0); exposed for tools
// and tests that run without the registry.
void CreateInputEventQueue();
void DestroyInputEventQueue();
