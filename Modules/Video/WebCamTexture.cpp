#include "Modules/Video/WebCamTexture.h"

#include "Runtime/Logging/LogMessage.h"

WebCamTexture::WebCamTexture(MemoryLabel label, ObjectCreationMode mode)
    : BaseVideoTexture(label, mode), m_RequestedWidth(0), m_RequestedHeight(0), m_RequestedFPS(0.0f),
      m_DeviceName(kMemWebCam)
{
}

bool GetDefaultWebCamDeviceName(EngineString& name)
{
    dynamic_array<WebCamDeviceEntry> devices(kMemWebCam);
    GetWebCamDevices(devices, false);
    if (devices.size() == 0)
    {
        LogMessage("no camera available.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return false;
    }
    name = devices[0].name;
    return true;
}

bool CanReadWebCamPixels(const WebCamTexture& texture)
{
    if (texture.IsDeviceOpen())
        return true;
    LogMessage("Cannot get pixels when webcam is not running", 0, "", __LINE__, kLogModeError, texture.GetInstanceID(),
               0, 0);
    return false;
}
