#pragma once
// The window system's event queue, drained once per main-loop iteration.
// The player's own state (the quit request, the pause state) sits above this
// layer, so the drain reports what it found through the caller's actions.

struct WindowEventActions
{
    // A window close or SDL's quit event (which SDL's signal handling also raises).
    void (*requestQuit)() = nullptr;
    // The player window gained (true) or lost (false) the input focus.
    void (*focusChanged)(bool focused) = nullptr;
};

// Every queued event; nothing without a video subsystem.
void ProcessWindowEvents(const WindowEventActions& actions);
