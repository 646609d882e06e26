#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
GfxDevice gNullDevice;
thread_local GfxDevice* t_CurrentDevice = nullptr;
} // namespace

GfxDevice& GetGfxDevice()
{
    return t_CurrentDevice != nullptr ? *t_CurrentDevice : gNullDevice;
}

void SetGfxDeviceForCurrentThread(GfxDevice* device)
{
    t_CurrentDevice = device;
}
