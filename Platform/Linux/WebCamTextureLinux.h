#pragma once
// Cameras over Video4Linux 2: the process-wide camera list and the webcam
// texture that captures from memory-mapped driver buffers.
#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

#include "Modules/Video/WebCamTexture.h"

// The system calls of the capture code; filled with the real ones, replaced
// by tests that drive a device of their own.
struct WebCamSystemCalls
{
    int (*stat)(const char* path, struct stat* info);
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void* argument);
    void* (*mmap)(void* address, size_t length, int protection, int flags, int fd, off_t offset);
    int (*munmap)(void* address, size_t length);
    void (*sleepMilliseconds)(int milliseconds);
};
WebCamSystemCalls& GetWebCamSystemCalls();

// Refreshes the camera list from "/dev/video0", "/dev/video1", ... up to the
// first node that does not exist. Entries are added or renamed, never removed.
void EnumerateWebCamDevices();

// An open capture device; closes its descriptor when it goes.
struct WebCamDeviceHandle
{
    int32_t fd = 0;
    uint32_t pixelFormat = 0;
    int64_t frameSize = 0;
    // The driver's row length in bytes, at least one row of pixels; rows of
    // drivers that pad them are longer.
    int64_t bytesPerLine = 0;

    WebCamDeviceHandle() = default;
    ~WebCamDeviceHandle();
    WebCamDeviceHandle(const WebCamDeviceHandle&) = delete;
    WebCamDeviceHandle& operator=(const WebCamDeviceHandle&) = delete;
    void Close();
};

class WebCamTextureLinux : public WebCamTexture
{
public:
    static constexpr int kCaptureBufferCount = 8;

    WebCamTextureLinux(MemoryLabel label, ObjectCreationMode mode);
    ~WebCamTextureLinux() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void Update() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsDeviceOpen() const override { return m_DeviceOpened; }

    int GetMappedBufferCount() const { return m_MappedBufferCount; }
    const WebCamDeviceHandle* GetDevice() const { return m_Device; }

private:
    struct MappedBuffer
    {
        void* address;
        size_t length;
    };

    void OpenWebCamDevice();
    void StartWebCamCapture();
    void ReleaseDevice();
    void QueueBuffer(uint32_t index);

    bool m_DeviceOpened;
    WebCamDeviceHandle* m_Device;
    MappedBuffer m_MappedBuffers[kCaptureBufferCount];
    int m_MappedBufferCount;
    uint32_t m_LastSequence;
};

// The factory of the "WebCamTexture" type record.
Object* CreateWebCamTextureLinux(MemoryLabel label, ObjectCreationMode mode);
// Registers "WebCamTexture" (class ID 158) over the texture record.
void RegisterWebCamTextureClass();
