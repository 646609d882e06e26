#pragma once
// The windows of additional displays, owned by the graphics devices: an
// OpenGL window with a context of its own, and the Vulkan device's target
// for the main window.
#include <cstdint>

struct DisplayInfo;
struct GLContext;
struct SDL_Window;
class VulkanWindowTarget;

class DisplayWindowGL
{
public:
    DisplayWindowGL() = default;
    ~DisplayWindowGL() { Destroy(); }
    DisplayWindowGL(const DisplayWindowGL&) = delete;
    DisplayWindowGL& operator=(const DisplayWindowGL&) = delete;

    // At the display's rendering size, fullscreen on any display but 0; true
    // at once when the window exists, false when the window or its context
    // cannot be made.
    bool Create(const DisplayInfo& display, int32_t displayIndex);
    // Activates the context (the device told) and swaps; false without a window.
    bool Present();
    void Destroy();

    int32_t GetDisplayIndex() const { return m_DisplayIndex; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    GLContext* GetContext() const { return m_Context; }
    SDL_Window* GetWindow() const { return m_Window; }

private:
    int32_t m_DisplayIndex = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    GLContext* m_Context = nullptr;
    SDL_Window* m_Window = nullptr;
};

// The Vulkan device's target for the screen manager's window at its current
// size; false without a screen manager.
bool CreateMainWindowTarget(VulkanWindowTarget& device);
