#pragma once
// The one process-wide queue of input events: the window's event pump
// appends, the immediate-mode GUI and the scripts' Event class consume, the
// end of the frame empties it. Main thread only.
#include <cstddef>

#include "Platform/Linux/Input/InputEvent.h"
#include "Runtime/Core/DynamicArray.h"

class InputEventQueue
{
public:
    // Events that carry nothing (kIgnore) or only announce the pointer's
    // entry (kMouseEnterWindow) are not queued.
    void PushBack(const InputEvent& event);
    bool PopFront(InputEvent& event);
    size_t Size() const { return m_Count; }
    // Callers pass 0 to Size() - 1.
    InputEvent& At(size_t index) { return m_Slots[SlotIndex(index)]; }
    const InputEvent& At(size_t index) const { return m_Slots[SlotIndex(index)]; }
    // The newest event of the display; null when there is none.
    InputEvent* FindLatestForDisplay(int32_t displayIndex);
    // Out-of-range positions are ignored.
    void EraseAt(size_t index);
    void Clear();

private:
    size_t SlotIndex(size_t index) const { return (m_Head + index) & (m_Slots.size() - 1); }
    bool Grow();

    // A ring over slots that stay built (a power of two of them): a push
    // copies into the next free slot, so the queue allocates only when it
    // outgrows the largest burst it has held, never per event.
    dynamic_array<InputEvent> m_Slots{kMemInput};
    size_t m_Head = 0;
    size_t m_Count = 0;
};

// Exists from the runtime initialisation to its clean-up; null outside.
InputEventQueue* InputEventQueueInstance();
// The runtime initialise-and-cleanup entries (order 0); exposed for tools
// and tests that run without the registry.
void CreateInputEventQueue();
void DestroyInputEventQueue();
