#pragma once
// The null device, keeping the viewport and scissor it is given instead of
// answering constants, for tests of code that saves and restores them.
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Rect.h"

namespace orvix::test
{
class ViewportKeepingNullDevice : public NullGfxDevice
{
public:
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override
    {
        m_Scissor = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

private:
    RectInt m_Viewport{0, 0, 1, 1};
    RectInt m_Scissor{0, 0, 1, 1};
    bool m_ScissorEnabled = false;
};
} // namespace orvix::test
