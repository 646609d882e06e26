#include "Platform/Linux/DisplayWindows.h"

#include "Platform/Linux/Displays.h"
#include "Platform/Linux/GLContext.h"
#include "Platform/Linux/SDLWindowCalls.h"
#include "Platform/Linux/ScreenManager.h"
#include "Runtime/GfxDevice/vulkan/VulkanWindowTarget.h"

bool DisplayWindowGL::Create(const DisplayInfo& display, int32_t displayIndex)
{
    if (m_Window != nullptr)
        return true;
    m_DisplayIndex = displayIndex;
    m_Width = display.renderingWidth;
    m_Height = display.renderingHeight;
    m_Window = CreateDisplayWindow("", m_Width, m_Height, displayIndex, displayIndex != 0);
    if (m_Window == nullptr)
        return false;
    m_Context = CreateGLContext(m_Window);
    return m_Context != nullptr;
}

bool DisplayWindowGL::Present()
{
    if (m_Window == nullptr)
        return false;
    const bool activated = m_Context != nullptr && m_Context->Activate(false);
    SwapSDLWindow(m_Window);
    return activated;
}

void DisplayWindowGL::Destroy()
{
    // The window itself goes with SDL's end, as the device's other windows do.
    if (m_Window != nullptr && m_Context != nullptr)
        DeleteGLContext(m_Context);
}

bool CreateMainWindowTarget(VulkanWindowTarget& device)
{
    const ScreenManagerLinux* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    return device.CreateMainWindowTarget(screen->GetWindow(), screen->GetWidth(), screen->GetHeight());
}
