#pragma once
// A fake Video4Linux 2 driver behind the webcam's system-call seam: device
// nodes, formats, buffers and frames as each test sets them. Installed for
// its lifetime; one at a time. Also the webcam tests' look at the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <linux/videodev2.h>
#include <string>
#include <sys/mman.h>
#include <vector>

#include "Platform/Linux/WebCamTextureLinux.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
// One device node of the fake driver.
struct FakeCamera
{
    bool opens = true;
    bool queryCapFails = false;
    uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    std::string card = "Cam";
    uint32_t width = 320;
    uint32_t height = 240;
    uint32_t pixelFormat = V4L2_PIX_FMT_YUYV;
    bool hasYUYV = true;
    bool hasRGB32 = true;
    // Answers a YUYV request with another format instead of refusing it.
    bool substitutesYUYV = false;
    // A size the driver grants whatever is asked (0: grants what is asked).
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
    uint32_t grantedBuffers = 8;
    // Extra bytes per buffer beyond one frame, as padded drivers report.
    uint32_t bufferPadding = 0;
    // Extra bytes at the end of each row (bytes per line beyond the pixels).
    uint32_t rowPadding = 0;
    int busyAnswers = 0;

    uint32_t frameRateDenominator = 0;
    bool streaming = false;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<bool> queued;
    struct Frame
    {
        uint32_t index;
        uint32_t sequence;
        std::vector<uint8_t> bytes;
    };
    std::deque<Frame> pending;
};

class FakeV4L2
{
public:
    static constexpr int kFirstFd = 100;

    FakeV4L2() : m_Saved(GetWebCamSystemCalls())
    {
        s_Active = this;
        GetWebCamSystemCalls() = {&Stat, &Open, &Close, &Ioctl, &Mmap, &Munmap, &Sleep};
    }
    ~FakeV4L2()
    {
        GetWebCamSystemCalls() = m_Saved;
        s_Active = nullptr;
    }

    std::vector<FakeCamera> cameras;
    // Node indices that exist beyond the cameras (a gap ends numbering first).
    std::vector<int> extraNodes;
    std::vector<int> opened;
    int openFds = 0;
    int sleeps = 0;
    std::vector<size_t> unmappedLengths;
    int mappedCount = 0;

    FakeCamera& Camera(int index) { return cameras[static_cast<size_t>(index)]; }

private:
    inline static FakeV4L2* s_Active = nullptr;
    WebCamSystemCalls m_Saved;

    static int NodeIndex(const char* path)
    {
        int index = -1;
        return std::sscanf(path, "/dev/video%d", &index) == 1 ? index : -1;
    }
    static FakeCamera* FromFd(int fd)
    {
        const int index = fd - kFirstFd;
        if (index < 0 || index >= static_cast<int>(s_Active->cameras.size()))
            return nullptr;
        return &s_Active->cameras[static_cast<size_t>(index)];
    }
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }

    static int Stat(const char* path, struct stat* info)
    {
        std::memset(info, 0, sizeof(*info));
        const int index = NodeIndex(path);
        if (index >= 0 && index < static_cast<int>(s_Active->cameras.size()))
            return 0;
        for (int extra : s_Active->extraNodes)
            if (extra == index)
                return 0;
        return Fail(ENOENT);
    }
    static int Open(const char* path, int)
    {
        const int index = NodeIndex(path);
        s_Active->opened.push_back(index);
        if (index < 0 || index >= static_cast<int>(s_Active->cameras.size()) ||
            !s_Active->cameras[static_cast<size_t>(index)].opens)
            return Fail(EACCES);
        ++s_Active->openFds;
        return kFirstFd + index;
    }
    static int Close(int fd)
    {
        if (FromFd(fd) == nullptr)
            return Fail(EBADF);
        --s_Active->openFds;
        return 0;
    }
    static bool Offers(const FakeCamera& camera, uint32_t format)
    {
        return (format == V4L2_PIX_FMT_YUYV && camera.hasYUYV) || (format == V4L2_PIX_FMT_RGB32 && camera.hasRGB32);
    }
    static void Negotiate(const FakeCamera& camera, v4l2_format& format)
    {
        v4l2_pix_format& pix = format.fmt.pix;
        if (camera.maxWidth != 0 && pix.width > camera.maxWidth)
            pix.width = camera.maxWidth;
        if (camera.maxHeight != 0 && pix.height > camera.maxHeight)
            pix.height = camera.maxHeight;
        if (!Offers(camera, pix.pixelformat))
            pix.pixelformat = V4L2_PIX_FMT_MJPEG;
        const uint32_t bytes = pix.pixelformat == V4L2_PIX_FMT_RGB32 ? 4 : 2;
        pix.bytesperline = pix.width * bytes + camera.rowPadding;
        pix.sizeimage = pix.bytesperline * pix.height;
    }
    static int Ioctl(int fd, unsigned long request, void* argument)
    {
        FakeCamera* camera = FromFd(fd);
        if (camera == nullptr)
            return Fail(EBADF);
        switch (request)
        {
        case VIDIOC_QUERYCAP:
        {
            if (camera->queryCapFails)
                return Fail(ENOTTY);
            auto* capability = static_cast<v4l2_capability*>(argument);
            std::memset(capability, 0, sizeof(*capability));
            std::memcpy(capability->card, camera->card.data(), std::min(camera->card.size(), sizeof(capability->card)));
            capability->capabilities = camera->capabilities;
            return 0;
        }
        case VIDIOC_G_PARM:
            return 0;
        case VIDIOC_S_PARM:
            camera->frameRateDenominator =
                static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe.denominator;
            return 0;
        case VIDIOC_G_FMT:
        {
            auto* format = static_cast<v4l2_format*>(argument);
            format->fmt.pix.width = camera->width;
            format->fmt.pix.height = camera->height;
            format->fmt.pix.pixelformat = camera->pixelFormat;
            Negotiate(*camera, *format);
            format->fmt.pix.pixelformat = camera->pixelFormat;
            return 0;
        }
        case VIDIOC_TRY_FMT:
        case VIDIOC_S_FMT:
        {
            auto* format = static_cast<v4l2_format*>(argument);
            const uint32_t asked = format->fmt.pix.pixelformat;
            if (!Offers(*camera, asked) && !(asked == V4L2_PIX_FMT_YUYV && camera->substitutesYUYV) &&
                asked != camera->pixelFormat)
                return Fail(EINVAL);
            if (request == VIDIOC_TRY_FMT)
            {
                v4l2_format copy = *format;
                Negotiate(*camera, copy);
                return 0;
            }
            if (camera->busyAnswers > 0)
            {
                --camera->busyAnswers;
                return Fail(EBUSY);
            }
            Negotiate(*camera, *format);
            camera->width = format->fmt.pix.width;
            camera->height = format->fmt.pix.height;
            camera->pixelFormat = format->fmt.pix.pixelformat;
            return 0;
        }
        case VIDIOC_REQBUFS:
        {
            auto* request = static_cast<v4l2_requestbuffers*>(argument);
            request->count = camera->grantedBuffers;
            const uint32_t bytes = camera->pixelFormat == V4L2_PIX_FMT_RGB32 ? 4 : 2;
            camera->buffers.assign(request->count,
                                   std::vector<uint8_t>((camera->width * bytes + camera->rowPadding) * camera->height +
                                                        camera->bufferPadding));
            camera->queued.assign(request->count, false);
            return 0;
        }
        case VIDIOC_QUERYBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= camera->buffers.size())
                return Fail(EINVAL);
            buffer->length = static_cast<uint32_t>(camera->buffers[buffer->index].size());
            buffer->m.offset = buffer->index * 0x100000u;
            return 0;
        }
        case VIDIOC_QBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            if (buffer->index >= camera->buffers.size())
                return Fail(EINVAL);
            camera->queued[buffer->index] = true;
            return 0;
        }
        case VIDIOC_DQBUF:
        {
            if (camera->pending.empty())
                return Fail(EAGAIN);
            FakeCamera::Frame frame = camera->pending.front();
            camera->pending.pop_front();
            EXPECT_TRUE(camera->queued[frame.index]) << "a frame came in a buffer the player did not queue";
            camera->queued[frame.index] = false;
            std::vector<uint8_t>& storage = camera->buffers[frame.index];
            std::memcpy(storage.data(), frame.bytes.data(), std::min(storage.size(), frame.bytes.size()));
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->index = frame.index;
            buffer->sequence = frame.sequence;
            buffer->bytesused = static_cast<uint32_t>(frame.bytes.size());
            return 0;
        }
        case VIDIOC_STREAMON:
            camera->streaming = true;
            return 0;
        case VIDIOC_STREAMOFF:
            camera->streaming = false;
            return 0;
        default:
            return Fail(ENOTTY);
        }
    }
    static void* Mmap(void*, size_t length, int, int, int fd, off_t offset)
    {
        FakeCamera* camera = FromFd(fd);
        const size_t index = static_cast<size_t>(offset) / 0x100000u;
        if (camera == nullptr || index >= camera->buffers.size() || length != camera->buffers[index].size())
        {
            errno = EINVAL;
            return MAP_FAILED;
        }
        ++s_Active->mappedCount;
        return camera->buffers[index].data();
    }
    static int Munmap(void*, size_t length)
    {
        s_Active->unmappedLengths.push_back(length);
        --s_Active->mappedCount;
        return 0;
    }
    static void Sleep(int) { ++s_Active->sleeps; }
};

// The texts of the recorded messages of one mode, in order.
inline std::vector<std::string> TextsOfMode(const LogMessageRecorder& log, LogModeFlags mode)
{
    std::vector<std::string> texts;
    for (const auto& message : log.Messages())
        if (message.mode == mode)
            texts.push_back(message.text);
    return texts;
}
} // namespace orvix::test
