#pragma once
// What the screen manager needs of the input manager, which sits above it:
// the mouse position in rendering pixels (bottom-left origin) and the reset
// of the input axes after a resolution change. The input manager fills the
// entries when it starts; empty entries do nothing.

struct ScreenInputCalls
{
    // False when there is no position to give.
    bool (*getMousePosition)(float& x, float& y) = nullptr;
    void (*resetInputAxes)() = nullptr;
};

ScreenInputCalls& GetScreenInputCalls();

