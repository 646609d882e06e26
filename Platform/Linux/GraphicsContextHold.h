#pragma once
// Holds the graphics device's context for the calling thread while it lives,
// when a device exists and the thread is not the device's own. Holds nest:
// the threaded device's client counts them.
class GraphicsContextHold
{
public:
    // Holds nothing when wanted is false.
    explicit GraphicsContextHold(bool wanted = true);
    ~GraphicsContextHold();
    GraphicsContextHold(const GraphicsContextHold&) = delete;
    GraphicsContextHold& operator=(const GraphicsContextHold&) = delete;

private:
    bool m_Held = false;
};
