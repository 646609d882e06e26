#include "Platform/Linux/GraphicsContextHold.h"

#include "Runtime/GfxDevice/GfxDevice.h"

GraphicsContextHold::GraphicsContextHold(bool wanted)
{
    if (wanted && IsGfxDeviceCreated() && !IsRealGfxDeviceThread())
    {
        GetGfxDevice().AcquireThreadOwnership();
        m_Held = true;
    }
}

GraphicsContextHold::~GraphicsContextHold()
{
    if (m_Held && IsGfxDeviceCreated())
        GetGfxDevice().ReleaseThreadOwnership();
}
