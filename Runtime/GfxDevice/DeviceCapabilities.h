#pragma once

#include "Runtime/GfxDevice/TextureFormat.h"

// What the graphics device can do; filled when a device is created (the null
// device's defaults until then).
struct DeviceCapabilities
{
    int maxTextureSize;
    // One flag per texture format code.
    bool supportsTextureFormat[kTexFormatCount];
    // GPU timer queries exist (GPU frame timing); no device of this player has them.
    bool hasTimerQuery = false;
};

DeviceCapabilities& GetDeviceCapabilities();
// Back to the null device's values.
void ResetDeviceCapabilities();
