#pragma once
// A video texture whose pixels come from a camera. The platform layer
// derives the class that talks to the camera and supplies the device list.
#include <cstdint>

#include "Modules/Video/BaseVideoTexture.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

class WebCamTexture : public BaseVideoTexture
{
public:
    WebCamTexture(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTexture() override = default;

    virtual bool IsDeviceOpen() const = 0;

    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    const EngineString& GetDeviceName() const { return m_DeviceName; }
    void SetRequestedWidth(int32_t width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int32_t height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    void SetDeviceName(const EngineString& name) { m_DeviceName = name; }

private:
    int32_t m_RequestedWidth;
    int32_t m_RequestedHeight;
    float m_RequestedFPS;
    EngineString m_DeviceName;
};

// One entry of the camera list that scripts see.
struct WebCamDeviceEntry
{
    EngineString name;
    int32_t flags;
};

// The platform's camera list: refreshed from the system when asked or when
// nothing is known yet. Defined by the platform layer.
void GetWebCamDevices(dynamic_array<WebCamDeviceEntry>& list, bool forceRefresh);

// The first camera of the list (without a refresh); false with "no camera
// available." when there is none.
bool GetDefaultWebCamDeviceName(EngineString& name);
// The check of the pixel getters: false with "Cannot get pixels when webcam
// is not running" while the device is closed.
bool CanReadWebCamPixels(const WebCamTexture& texture);
