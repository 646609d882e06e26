#include "Runtime/GfxDevice/DeviceCapabilities.h"

namespace
{
DeviceCapabilities gCapabilities;

// The null device: large textures, the uncompressed 8- and 16-bit formats.
void FillNullDeviceCapabilities(DeviceCapabilities& caps)
{
    caps.maxTextureSize = 16384;
    for (bool& supported : caps.supportsTextureFormat)
        supported = false;
    const int32_t formats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24,    kTexFormatRGBA32,
                               kTexFormatARGB32, kTexFormatRGB565,   kTexFormatRGBA4444, kTexFormatBGRA32};
    for (int32_t format : formats)
        caps.supportsTextureFormat[format] = true;
}

struct NullDeviceDefaults
{
    NullDeviceDefaults() { FillNullDeviceCapabilities(gCapabilities); }
} gNullDeviceDefaults;
} // namespace

DeviceCapabilities& GetDeviceCapabilities()
{
    return gCapabilities;
}

void ResetDeviceCapabilities()
{
    FillNullDeviceCapabilities(gCapabilities);
}
