#include "Platform/Linux/WebCamTextureLinux.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/videodev2.h>
#include <map>
#include <new>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Modules/Audio/Public/AudioModule.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr int kBusyRetryCount = 1000;
constexpr int kWebCamTextureClassID = 158;

using WebCamDeviceMap = std::map<EngineString, EngineString, std::less<EngineString>,
                                 GameManagerAllocator<std::pair<const EngineString, EngineString>, kMemWebCam>>;

WebCamDeviceMap& GetWebCamDeviceMap()
{
    static WebCamDeviceMap s_Map;
    return s_Map;
}

TypeRecord s_WebCamTextureType = ORVIX_UNREGISTERED_TYPE_RECORD;

int RealStat(const char* path, struct stat* info)
{
    return ::stat(path, info);
}
int RealOpen(const char* path, int flags)
{
    return ::open(path, flags);
}
int RealClose(int fd)
{
    return ::close(fd);
}
int RealIoctl(int fd, unsigned long request, void* argument)
{
    return ::ioctl(fd, request, argument);
}
void* RealMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    return ::mmap(address, length, protection, flags, fd, offset);
}
int RealMunmap(void* address, size_t length)
{
    return ::munmap(address, length);
}
void RealSleepMilliseconds(int milliseconds)
{
    ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

WebCamSystemCalls s_SystemCalls = {
    &RealStat, &RealOpen, &RealClose, &RealIoctl, &RealMmap, &RealMunmap, &RealSleepMilliseconds};

void LogWebCam(const EngineString& text, LogModeFlags mode)
{
    LogMessage(text.c_str(), 0, "", __LINE__, mode, 0, 0, 0);
}

// The card name is a fixed field that a driver need not terminate.
EngineString CardName(const v4l2_capability& capability)
{
    const char* card = reinterpret_cast<const char*>(capability.card);
    return EngineString(card, strnlen(card, sizeof(capability.card)), kMemWebCam);
}

bool SetFormatWhileBusy(int fd, v4l2_format& format)
{
    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    for (int attempt = 0; attempt < kBusyRetryCount; ++attempt)
    {
        if (calls.ioctl(fd, VIDIOC_S_FMT, &format) != -1)
            return true;
        if (errno != EBUSY)
            return false;
        calls.sleepMilliseconds(1);
    }
    return false;
}

// On success the format holds what the driver granted, which must be the
// pixel format asked for: a driver may substitute another silently.
bool SetWebCamPixelFormat(int fd, uint32_t pixelFormat, v4l2_format& granted)
{
    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    v4l2_format current = {};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (calls.ioctl(fd, VIDIOC_G_FMT, &current) == -1)
        return false;
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = current.fmt.pix.width;
    format.fmt.pix.height = current.fmt.pix.height;
    format.fmt.pix.field = current.fmt.pix.field;
    format.fmt.pix.bytesperline = current.fmt.pix.bytesperline;
    format.fmt.pix.sizeimage = current.fmt.pix.sizeimage;
    format.fmt.pix.colorspace = current.fmt.pix.colorspace;
    format.fmt.pix.pixelformat = pixelFormat;
    if (calls.ioctl(fd, VIDIOC_TRY_FMT, &format) == -1)
        return false;
    if (!SetFormatWhileBusy(fd, format) || format.fmt.pix.pixelformat != pixelFormat)
        return false;
    granted = format;
    return true;
}

// A driver that pads its rows says so in bytesperline; one that reports
// less than a row of pixels (or none) is taken to pack them.
int64_t RowBytes(const v4l2_format& format, int64_t bytesPerPixel)
{
    const int64_t packed = static_cast<int64_t>(format.fmt.pix.width) * bytesPerPixel;
    const int64_t reported = format.fmt.pix.bytesperline;
    return reported > packed ? reported : packed;
}
} // namespace

WebCamSystemCalls& GetWebCamSystemCalls()
{
    return s_SystemCalls;
}

void EnumerateWebCamDevices()
{
    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    WebCamDeviceMap& devices = GetWebCamDeviceMap();
    for (int32_t index = 0;; ++index)
    {
        const EngineString path = PrintfToString("/dev/video%d", index);
        struct stat info;
        if (calls.stat(path.c_str(), &info) != 0)
            break;
        const int fd = calls.open(path.c_str(), O_RDWR);
        if (fd > 0)
        {
            v4l2_capability capability = {};
            if (calls.ioctl(fd, VIDIOC_QUERYCAP, &capability) == -1)
            {
                LogWebCam(PrintfToString("Error querying %s: %s", path.c_str(), strerror(errno)),
                          kLogModeScriptWarning);
                calls.close(fd);
            }
            else
            {
                calls.close(fd);
                constexpr uint32_t kNeeded = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
                if ((capability.capabilities & kNeeded) == kNeeded)
                {
                    const EngineString card = CardName(capability);
                    LogWebCam(PrintfToString("Camera %d: %s (%s)", index, card.c_str(), path.c_str()), kLogModeLog);
                    devices[path] = card;
                }
            }
        }
        if (index == INT32_MAX)
            break;
    }
}

void GetWebCamDevices(dynamic_array<WebCamDeviceEntry>& list, bool forceRefresh)
{
    WebCamDeviceMap& devices = GetWebCamDeviceMap();
    if (forceRefresh || devices.empty())
        EnumerateWebCamDevices();
    list.clear();
    for (const auto& [path, deviceName] : devices)
    {
        EngineString name(deviceName.c_str(), deviceName.size(), kMemWebCam);
        int counter = 0;
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].name == name)
            {
                ++counter;
                name.append(PrintfToString(" %d", counter));
                // The new name may match an earlier entry again.
                i = static_cast<size_t>(-1);
            }
        }
        list.push_back(WebCamDeviceEntry{name, 1});
    }
}

WebCamDeviceHandle::~WebCamDeviceHandle()
{
    Close();
}

void WebCamDeviceHandle::Close()
{
    if (fd > 0)
        GetWebCamSystemCalls().close(fd);
    fd = -1;
}

WebCamTextureLinux::WebCamTextureLinux(MemoryLabel label, ObjectCreationMode mode)
    : WebCamTexture(label, mode), m_DeviceOpened(false), m_Device(nullptr), m_MappedBuffers{}, m_MappedBufferCount(0),
      m_LastSequence(0)
{
}

WebCamTextureLinux::~WebCamTextureLinux()
{
    // A texture destroyed while streaming still holds its mappings.
    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    for (int i = 0; i < m_MappedBufferCount; ++i)
        calls.munmap(m_MappedBuffers[i].address, m_MappedBuffers[i].length);
    m_MappedBufferCount = 0;
    ReleaseDevice();
}

const TypeRecord* WebCamTextureLinux::GetClassType()
{
    return &s_WebCamTextureType;
}

const TypeRecord* WebCamTextureLinux::GetType() const
{
    return &s_WebCamTextureType;
}

void WebCamTextureLinux::ReleaseDevice()
{
    if (m_Device == nullptr)
        return;
    m_Device->~WebCamDeviceHandle();
    FreeMemory(m_Device, kMemWebCam);
    m_Device = nullptr;
}

void WebCamTextureLinux::OpenWebCamDevice()
{
    m_DeviceOpened = false;
    m_LastSequence = 0;

    const EngineString* path = nullptr;
    for (const auto& [devicePath, deviceName] : GetWebCamDeviceMap())
    {
        if (deviceName == GetDeviceName())
        {
            path = &devicePath;
            break;
        }
    }
    if (path == nullptr || path->empty())
        return;

    ReleaseDevice();
    void* storage = AllocateMemory(sizeof(WebCamDeviceHandle), alignof(WebCamDeviceHandle), kMemWebCam,
                                   kAllocateMayFail, __FILE__, __LINE__);
    if (storage == nullptr)
        return;
    m_Device = ::new (storage) WebCamDeviceHandle();
    m_Device->pixelFormat = V4L2_PIX_FMT_YUYV;

    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    m_Device->fd = calls.open(path->c_str(), O_RDWR | O_NONBLOCK);
    const int fd = m_Device->fd;
    if (fd <= 0)
        return;

    const float fps = GetRequestedFPS();
    if (fps > 0.0f)
    {
        v4l2_streamparm parameters = {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        const uint32_t framesPerSecond = fps >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(fps);
        // Below 1 frame a second the truncated rate would be a zero denominator.
        if (framesPerSecond > 0 && calls.ioctl(fd, VIDIOC_G_PARM, &parameters) != -1)
        {
            parameters.parm.capture.timeperframe.numerator = 1;
            parameters.parm.capture.timeperframe.denominator = framesPerSecond;
            calls.ioctl(fd, VIDIOC_S_PARM, &parameters);
        }
    }

    bool resolutionSet = false;
    v4l2_format format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (calls.ioctl(fd, VIDIOC_G_FMT, &format) != -1)
    {
        if (GetRequestedWidth() != 0 && GetRequestedHeight() != 0)
        {
            format.fmt.pix.width = static_cast<uint32_t>(GetRequestedWidth());
            format.fmt.pix.height = static_cast<uint32_t>(GetRequestedHeight());
        }
        else
        {
            SetRequestedWidth(static_cast<int32_t>(format.fmt.pix.width));
            SetRequestedHeight(static_cast<int32_t>(format.fmt.pix.height));
        }
        resolutionSet = calls.ioctl(fd, VIDIOC_TRY_FMT, &format) != -1 && SetFormatWhileBusy(fd, format);
    }

    if (resolutionSet)
    {
        // Memory and frame size follow what the driver granted, not the request.
        v4l2_format granted = {};
        int64_t bytesPerPixel = 2;
        if (SetWebCamPixelFormat(fd, V4L2_PIX_FMT_YUYV, granted))
        {
            m_Device->pixelFormat = V4L2_PIX_FMT_YUYV;
        }
        else
        {
            LogWebCam("YUYV unavailable - falling back to RGB32", kLogModeScriptWarning);
            if (!SetWebCamPixelFormat(fd, V4L2_PIX_FMT_RGB32, granted))
            {
                LogWebCam("No usable formats available!", kLogModeError);
                return;
            }
            m_Device->pixelFormat = V4L2_PIX_FMT_RGB32;
            bytesPerPixel = 4;
        }
        const uint32_t width = granted.fmt.pix.width;
        const uint32_t height = granted.fmt.pix.height;
        resolutionSet = width <= INT32_MAX && height <= INT32_MAX &&
                        InitVideoMemory(static_cast<int>(width), static_cast<int>(height));
        if (resolutionSet)
        {
            m_Device->bytesPerLine = RowBytes(granted, bytesPerPixel);
            m_Device->frameSize = m_Device->bytesPerLine * static_cast<int64_t>(height);

            v4l2_requestbuffers request = {};
            request.count = kCaptureBufferCount;
            request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            request.memory = V4L2_MEMORY_MMAP;
            if (calls.ioctl(fd, VIDIOC_REQBUFS, &request) == -1)
            {
                LogWebCam("Device doesn't support mmapped buffers", kLogModeError);
                return;
            }
            if (request.count != kCaptureBufferCount)
                LogWebCam(PrintfToString("Got %d buffers instead of expected %d, continuing...",
                                         static_cast<int>(request.count), kCaptureBufferCount),
                          kLogModeScriptWarning);
            m_DeviceOpened = true;
            return;
        }
    }

    LogWebCam(PrintfToString("Unable to set resolution %d x %d for %s", GetRequestedWidth(), GetRequestedHeight(),
                             GetDeviceName().c_str()),
              kLogModeError);
    m_DeviceOpened = false;
    m_Device->Close();
}

void WebCamTextureLinux::StartWebCamCapture()
{
    WebCamSystemCalls& calls = GetWebCamSystemCalls();
    const int fd = m_Device->fd;
    if (m_MappedBufferCount == 0)
    {
        bool stoppedEarly = false;
        for (uint32_t index = 0; index < kCaptureBufferCount; ++index)
        {
            v4l2_buffer buffer = {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = index;
            if (calls.ioctl(fd, VIDIOC_QUERYBUF, &buffer) == -1)
            {
                LogWebCam(PrintfToString("Error querying buffer status: %s", strerror(errno)), kLogModeError);
                stoppedEarly = true;
                break;
            }
            // Each buffer is mapped with its own length; one shorter than a
            // frame could not take the frame that is copied out of it.
            const size_t length = buffer.length;
            void* address = static_cast<int64_t>(length) < m_Device->frameSize
                                ? MAP_FAILED
                                : calls.mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                                             static_cast<off_t>(buffer.m.offset));
            if (address == MAP_FAILED)
            {
                const int error = static_cast<int64_t>(length) < m_Device->frameSize ? EINVAL : errno;
                LogWebCam(PrintfToString("Error mapping buffer (%lu): %s", static_cast<unsigned long>(length),
                                         strerror(error)),
                          kLogModeError);
                stoppedEarly = true;
                break;
            }
            if (calls.ioctl(fd, VIDIOC_QBUF, &buffer) == -1)
            {
                calls.munmap(address, length);
                stoppedEarly = true;
                break;
            }
            m_MappedBuffers[m_MappedBufferCount++] = MappedBuffer{address, length};
        }
        if (stoppedEarly)
        {
            if (m_MappedBufferCount == 0)
            {
                LogWebCam("Unable to queue capture buffers!", kLogModeError);
                return;
            }
            LogWebCam(PrintfToString("Only able to queue %d buffers, continuing...", m_MappedBufferCount),
                      kLogModeScriptWarning);
        }
    }

    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (calls.ioctl(fd, VIDIOC_STREAMON, &type) == -1)
    {
        LogWebCam(PrintfToString("Error opening video stream: %s", strerror(errno)), kLogModeError);
        return;
    }
    SetPlaying(true);
}

void WebCamTextureLinux::Play()
{
    if (!m_DeviceOpened)
    {
        OpenWebCamDevice();
        if (!m_DeviceOpened)
            return;
    }
    StartWebCamCapture();
}

void WebCamTextureLinux::Pause()
{
    SetPlaying(false);
}

void WebCamTextureLinux::Stop()
{
    if (m_Device != nullptr)
    {
        WebCamSystemCalls& calls = GetWebCamSystemCalls();
        for (int i = 0; i < m_MappedBufferCount; ++i)
        {
            if (calls.munmap(m_MappedBuffers[i].address, m_MappedBuffers[i].length) != 0)
                LogWebCam("Error releasing mapped webcam buffers", kLogModeError);
        }
        m_MappedBufferCount = 0;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        calls.ioctl(m_Device->fd, VIDIOC_STREAMOFF, &type);
        m_Device->Close();
        m_DeviceOpened = false;
        m_LastSequence = 0;
        ReleaseVideoMemory();
    }
    SetPlaying(false);
}

void WebCamTextureLinux::QueueBuffer(uint32_t index)
{
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    GetWebCamSystemCalls().ioctl(m_Device->fd, VIDIOC_QBUF, &buffer);
}

void WebCamTextureLinux::Update()
{
    if (!m_DeviceOpened || m_Device == nullptr)
        return;
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (GetWebCamSystemCalls().ioctl(m_Device->fd, VIDIOC_DQBUF, &buffer) == -1)
    {
        if (errno != EAGAIN)
            LogWebCam(PrintfToString("Error dequeuing image buffer: %s", strerror(errno)), kLogModeError);
        return;
    }
    if (buffer.index >= static_cast<uint32_t>(m_MappedBufferCount))
    {
        LogWebCam(PrintfToString("Error dequeuing image buffer: %s", strerror(EINVAL)), kLogModeError);
        return;
    }
    // An older frame than one already shown is dropped, but its buffer must
    // go back to the driver or capture runs dry.
    if (buffer.sequence < m_LastSequence)
    {
        QueueBuffer(buffer.index);
        return;
    }
    m_LastSequence = buffer.sequence;
    const uint8_t* frame = static_cast<const uint8_t*>(m_MappedBuffers[buffer.index].address);
    const size_t sourceRowBytes = static_cast<size_t>(m_Device->bytesPerLine);
    if (m_Device->pixelFormat == V4L2_PIX_FMT_YUYV)
        ConvertYUYVFrame(frame, sourceRowBytes);
    else if (uint32_t* image = GetImageBuffer())
    {
        const size_t rowBytes = static_cast<size_t>(GetGPUWidth()) * 4;
        if (sourceRowBytes == rowBytes)
            std::memcpy(image, frame, rowBytes * static_cast<size_t>(GetGPUHeight()));
        else
            for (int row = 0; row < GetGPUHeight(); ++row)
                std::memcpy(reinterpret_cast<uint8_t*>(image) + rowBytes * static_cast<size_t>(row),
                            frame + sourceRowBytes * static_cast<size_t>(row), rowBytes);
    }
    QueueBuffer(buffer.index);
    UploadTextureData();
}

Object* CreateWebCamTextureLinux(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObjectOfClass<WebCamTextureLinux>(label, mode);
}

namespace
{
void NoWebCamClassWork() {}
} // namespace

void RegisterWebCamTextureClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Texture::GetClassType();
    descriptor.init.factory = &CreateWebCamTextureLinux;
    descriptor.init.className = "WebCamTexture";
    descriptor.init.module = kAudioModuleName;
    descriptor.init.persistentTypeID = kWebCamTextureClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(WebCamTextureLinux));
    descriptor.type = &s_WebCamTextureType;
    descriptor.initializeCallback = &NoWebCamClassWork;
    descriptor.cleanupCallback = &NoWebCamClassWork;
    RegisterType(descriptor);
}
