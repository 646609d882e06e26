#include "Platform/Linux/WebCamTextureLinux.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <string>
#include <sys/mman.h>
#include <vector>

#include "Modules/Video/VideoModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/PlayerLoopSlotTable.h"
#include "Tests/Support/LogCapture.h"

namespace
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
    static FakeV4L2* s_Active;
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
        pix.bytesperline = pix.width * bytes;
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
            camera->buffers.assign(
                request->count, std::vector<uint8_t>(camera->width * camera->height * bytes + camera->bufferPadding));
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

FakeV4L2* FakeV4L2::s_Active = nullptr;

struct TextureDeleter
{
    void operator()(WebCamTextureLinux* texture) const
    {
        texture->~WebCamTextureLinux();
        FreeMemory(texture, kMemWebCam);
    }
};
using TexturePtr = std::unique_ptr<WebCamTextureLinux, TextureDeleter>;

TexturePtr MakeTexture(const char* deviceName, int width = 0, int height = 0, float fps = 0.0f)
{
    TexturePtr texture(static_cast<WebCamTextureLinux*>(CreateWebCamTextureLinux(kMemWebCam, kObjectCreateNormal)));
    texture->SetDeviceName(EngineString(deviceName));
    texture->SetRequestedWidth(width);
    texture->SetRequestedHeight(height);
    texture->SetRequestedFPS(fps);
    return texture;
}

std::vector<std::string> DeviceNames(bool refresh)
{
    dynamic_array<WebCamDeviceEntry> list(kMemWebCam);
    GetWebCamDevices(list, refresh);
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].flags, 1);
        names.emplace_back(list[i].name.c_str());
    }
    return names;
}

std::vector<std::string> TextsOfMode(const orvix::test::LogMessageRecorder& log, LogModeFlags mode)
{
    std::vector<std::string> texts;
    for (const auto& message : log.Messages())
        if (message.mode == mode)
            texts.push_back(message.text);
    return texts;
}

std::vector<uint8_t> FilledFrame(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The camera map lives for the process and never shrinks: cases about the
// whole list run in a freshly started copy of the test binary.
class WebCamListTest : public testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class WebCamCaptureTest : public testing::Test
{
protected:
    // Hardware with non-power-of-two textures, as the null device reports.
    void SetUp() override
    {
        savedNpot = GetGraphicsCaps()->npotSupport;
        GetGraphicsCaps()->npotSupport = 2;
    }
    void TearDown() override { GetGraphicsCaps()->npotSupport = savedNpot; }

    // Each case names its cameras uniquely, so entries other cases left in
    // the map are never picked.
    FakeCamera& AddCamera(const std::string& card)
    {
        fake.cameras.emplace_back();
        fake.cameras.back().card = card;
        return fake.cameras.back();
    }
    // Enumeration opens every node; the opens a case counts come after it.
    void Refresh()
    {
        DeviceNames(true);
        fake.opened.clear();
    }

    FakeV4L2 fake;
    int32_t savedNpot = 0;
};
} // namespace

namespace
{
bool WithoutNodeZeroTheListIsEmptyAndNothingIsLoggedCase()
{
    FakeV4L2 fake;
    fake.extraNodes = {1, 2};
    orvix::test::LogMessageRecorder log;
    const bool ok = DeviceNames(true).empty() && log.Messages().empty() && fake.opened.empty();
    return ok;
}
} // namespace

TEST_F(WebCamListTest, WithoutNodeZeroTheListIsEmptyAndNothingIsLogged)
{
    EXPECT_EXIT(std::exit(WithoutNodeZeroTheListIsEmptyAndNothingIsLoggedCase() ? 0 : 1), testing::ExitedWithCode(0),
                "");
}

namespace
{
bool OnlyStreamingCaptureNodesUpToTheFirstGapAreListedCase()
{
    FakeV4L2 fake;
    fake.cameras.resize(4);
    fake.cameras[0].card = "Output only";
    fake.cameras[0].capabilities = V4L2_CAP_VIDEO_CAPTURE;
    fake.cameras[1].queryCapFails = true;
    fake.cameras[2].card = "Good";
    fake.cameras[3].opens = false;
    fake.extraNodes = {5};
    orvix::test::LogMessageRecorder log;
    const std::vector<std::string> names = DeviceNames(true);
    const std::vector<std::string> warnings = TextsOfMode(log, kLogModeScriptWarning);
    const std::vector<std::string> plain = TextsOfMode(log, kLogModeLog);
    const bool ok =
        names == std::vector<std::string>{"Good"} &&
        warnings == std::vector<std::string>{std::string("Error querying /dev/video1: ") + std::strerror(ENOTTY)} &&
        plain == std::vector<std::string>{"Camera 2: Good (/dev/video2)"} && fake.openFds == 0 &&
        fake.opened == std::vector<int>{0, 1, 2, 3};
    return ok;
}
} // namespace

TEST_F(WebCamListTest, OnlyStreamingCaptureNodesUpToTheFirstGapAreListed)
{
    EXPECT_EXIT(std::exit(OnlyStreamingCaptureNodesUpToTheFirstGapAreListedCase() ? 0 : 1), testing::ExitedWithCode(0),
                "");
}

namespace
{
bool CamerasOfOneNameAreNumberedInPathOrderCase()
{
    FakeV4L2 fake;
    fake.cameras.resize(3);
    for (FakeCamera& camera : fake.cameras)
        camera.card = "N";
    bool ok = DeviceNames(true) == std::vector<std::string>{"N", "N 1", "N 1 2"};
    // The map keeps the card names: "N 1" names no camera, "N" the lowest path.
    fake.opened.clear();
    TexturePtr numbered = MakeTexture("N 1");
    numbered->Play();
    ok = ok && fake.opened.empty() && !numbered->IsDeviceOpen();
    TexturePtr plain = MakeTexture("N");
    plain->Play();
    ok = ok && fake.opened == std::vector<int>{0} && plain->IsPlaying();
    return ok;
}
} // namespace

TEST_F(WebCamListTest, CamerasOfOneNameAreNumberedInPathOrder)
{
    EXPECT_EXIT(std::exit(CamerasOfOneNameAreNumberedInPathOrderCase() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST_F(WebCamCaptureTest, YUYVCaptureConvertsEachNewFrameAndRequeuesItsBuffer)
{
    FakeCamera& camera = AddCamera("YUYV cam");
    camera.width = 4;
    camera.height = 2;
    Refresh();
    TexturePtr texture = MakeTexture("YUYV cam", 4, 2, 30.0f);
    orvix::test::LogMessageRecorder log;
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(camera.frameRateDenominator, 30u);
    EXPECT_EQ(texture->GetMappedBufferCount(), 8);
    EXPECT_TRUE(camera.streaming);

    // Top row white (Y 255), bottom row black (Y 0), neutral chroma.
    std::vector<uint8_t> frame = {255, 128, 255, 128, 255, 128, 255, 128, 0, 128, 0, 128, 0, 128, 0, 128};
    camera.pending.push_back({3, 1, frame});
    texture->Update();
    EXPECT_TRUE(camera.queued[3]);
    const uint32_t* image = texture->GetImageBuffer();
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(image[x], 0xFF000000u) << x;
        EXPECT_EQ(image[4 + x], 0xFFFFFFFFu) << x;
    }
    EXPECT_TRUE(texture->WasUpdatedThisFrame());

    // No frame ready: nothing happens, nothing is reported.
    texture->Update();
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(WebCamCaptureTest, WithoutYUYVItWarnsOnceAndCopiesFourByteFrames)
{
    for (bool substitutes : {false, true})
    {
        SCOPED_TRACE(substitutes ? "driver substitutes another format" : "driver refuses YUYV");
        fake.cameras.clear();
        FakeCamera& camera = AddCamera(substitutes ? "Substituting cam" : "RGB cam");
        camera.pixelFormat = V4L2_PIX_FMT_RGB32;
        camera.hasYUYV = false;
        camera.substitutesYUYV = substitutes;
        camera.width = 6;
        camera.height = 3;
        Refresh();
        TexturePtr texture = MakeTexture(camera.card.c_str(), 6, 3);
        orvix::test::LogMessageRecorder log;
        texture->Play();
        ASSERT_TRUE(texture->IsPlaying());
        EXPECT_EQ(TextsOfMode(log, kLogModeScriptWarning),
                  std::vector<std::string>{"YUYV unavailable - falling back to RGB32"});
        EXPECT_EQ(texture->GetDevice()->pixelFormat, static_cast<uint32_t>(V4L2_PIX_FMT_RGB32));
        EXPECT_EQ(texture->GetDevice()->frameSize, 6 * 3 * 4);

        const std::vector<uint8_t> frame = FilledFrame(6 * 3 * 4, 9);
        camera.pending.push_back({0, 0, frame});
        texture->Update();
        EXPECT_EQ(std::memcmp(texture->GetImageBuffer(), frame.data(), frame.size()), 0);
        texture->Stop();
    }
}

TEST_F(WebCamCaptureTest, NoUsableFormatLeavesTheDeviceClosed)
{
    FakeCamera& camera = AddCamera("MJPEG only cam");
    camera.pixelFormat = V4L2_PIX_FMT_MJPEG;
    camera.hasYUYV = false;
    camera.hasRGB32 = false;
    Refresh();
    TexturePtr texture = MakeTexture("MJPEG only cam", 320, 240);
    orvix::test::LogMessageRecorder log;
    texture->Play();
    EXPECT_FALSE(texture->IsDeviceOpen());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(TextsOfMode(log, kLogModeError), std::vector<std::string>{"No usable formats available!"});
}

TEST_F(WebCamCaptureTest, FourGrantedBuffersAreReportedAndCaptureRunsWithThem)
{
    FakeCamera& camera = AddCamera("Four buffer cam");
    camera.grantedBuffers = 4;
    Refresh();
    TexturePtr texture = MakeTexture("Four buffer cam", 320, 240);
    orvix::test::LogMessageRecorder log;
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(texture->GetMappedBufferCount(), 4);
    EXPECT_EQ(TextsOfMode(log, kLogModeScriptWarning),
              (std::vector<std::string>{"Got 4 buffers instead of expected 8, continuing...",
                                        "Only able to queue 4 buffers, continuing..."}));
    EXPECT_EQ(TextsOfMode(log, kLogModeError),
              std::vector<std::string>{std::string("Error querying buffer status: ") + std::strerror(EINVAL)});
    camera.pending.push_back({2, 1, FilledFrame(320 * 240 * 2, 1)});
    texture->Update();
    EXPECT_TRUE(camera.queued[2]);
}

TEST_F(WebCamCaptureTest, ZeroSizeTakesTheDevicesSizeAndStoresIt)
{
    FakeCamera& camera = AddCamera("Default size cam");
    camera.width = 176;
    camera.height = 144;
    Refresh();
    TexturePtr texture = MakeTexture("Default size cam", 0, 0);
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    EXPECT_EQ(texture->GetRequestedWidth(), 176);
    EXPECT_EQ(texture->GetRequestedHeight(), 144);
    EXPECT_EQ(texture->GetGPUWidth(), 176);
    EXPECT_EQ(texture->GetGPUHeight(), 144);
}

// A driver may grant less than asked and pad its buffers: memory, frame size
// and mappings follow the driver's answers, so no frame is read past its buffer.
TEST_F(WebCamCaptureTest, GrantedSizeAndBufferLengthsAreUsed)
{
    FakeCamera& camera = AddCamera("Small cam");
    camera.maxWidth = 64;
    camera.maxHeight = 48;
    camera.bufferPadding = 4096;
    Refresh();
    TexturePtr texture = MakeTexture("Small cam", 1280, 720);
    orvix::test::LogMessageRecorder log;
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(texture->GetGPUWidth(), 64);
    EXPECT_EQ(texture->GetGPUHeight(), 48);
    EXPECT_EQ(texture->GetDevice()->frameSize, 64 * 48 * 2);
    EXPECT_EQ(texture->GetRequestedWidth(), 1280);

    camera.pending.push_back({0, 1, FilledFrame(64 * 48 * 2, 3)});
    texture->Update();
    EXPECT_TRUE(texture->WasUpdatedThisFrame());

    texture->Stop();
    EXPECT_EQ(fake.unmappedLengths, std::vector<size_t>(8, 64 * 48 * 2 + 4096));
    EXPECT_EQ(fake.mappedCount, 0);
    EXPECT_FALSE(camera.streaming);
    EXPECT_EQ(fake.openFds, 0);
    EXPECT_FALSE(texture->IsDeviceOpen());
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
}

TEST_F(WebCamCaptureTest, AnOlderFrameIsDroppedButItsBufferGoesBack)
{
    FakeCamera& camera = AddCamera("Sequence cam");
    camera.width = 2;
    camera.height = 1;
    Refresh();
    TexturePtr texture = MakeTexture("Sequence cam", 2, 1);
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    camera.pending.push_back({0, 5, {255, 128, 255, 128}});
    texture->Update();
    const uint32_t shown = texture->GetImageBuffer()[0];
    orvix::test::LogMessageRecorder log;
    camera.pending.push_back({1, 3, {0, 128, 0, 128}});
    texture->Update();
    EXPECT_EQ(texture->GetImageBuffer()[0], shown);
    EXPECT_TRUE(camera.queued[1]);
    EXPECT_TRUE(log.Messages().empty());
    // Capture goes on with the next frame.
    camera.pending.push_back({1, 6, {0, 128, 0, 128}});
    texture->Update();
    EXPECT_EQ(texture->GetImageBuffer()[0], 0xFF000000u);
}

TEST_F(WebCamCaptureTest, BusyDriverIsAskedAgainUpToTheLimit)
{
    struct Case
    {
        int busyAnswers;
        bool opens;
        int sleeps;
    } cases[] = {{3, true, 3}, {1000, false, 1000}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.busyAnswers);
        fake.cameras.clear();
        fake.sleeps = 0;
        const std::string name = "Busy cam " + std::to_string(index++);
        FakeCamera& camera = AddCamera(name);
        camera.busyAnswers = c.busyAnswers;
        Refresh();
        TexturePtr texture = MakeTexture(name.c_str(), 320, 240);
        orvix::test::LogMessageRecorder log;
        texture->Play();
        EXPECT_EQ(texture->IsDeviceOpen(), c.opens);
        EXPECT_EQ(fake.sleeps, c.sleeps);
        if (!c.opens)
        {
            EXPECT_EQ(TextsOfMode(log, kLogModeError),
                      std::vector<std::string>{"Unable to set resolution 320 x 240 for " + name});
            EXPECT_EQ(fake.openFds, 0);
            EXPECT_EQ(texture->GetDevice()->fd, -1);
        }
    }
}

TEST_F(WebCamCaptureTest, StopOnANeverOpenedTextureOnlyClearsPlaying)
{
    TexturePtr texture = MakeTexture("Nobody");
    orvix::test::LogMessageRecorder log;
    texture->Stop();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(fake.opened.empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(WebCamCaptureTest, PauseKeepsStreamingAndPlayResumes)
{
    FakeCamera& camera = AddCamera("Pause cam");
    Refresh();
    TexturePtr texture = MakeTexture("Pause cam", 320, 240);
    texture->Play();
    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(camera.streaming);
    EXPECT_TRUE(texture->IsDeviceOpen());
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_EQ(fake.opened.size(), 1u) << "Play again must not reopen";
    EXPECT_EQ(texture->GetMappedBufferCount(), 8);
}

// The frame step the way the player runs it: the video module's slot of the
// player loop updates playing webcams only.
TEST_F(WebCamCaptureTest, ThePlayerLoopSlotCapturesPlayingTextures)
{
    FakeCamera& camera = AddCamera("Loop cam");
    camera.width = 2;
    camera.height = 2;
    Refresh();
    TexturePtr playing = MakeTexture("Loop cam", 2, 2);
    TexturePtr idle = MakeTexture("Loop cam", 2, 2);
    playing->Play();
    ASSERT_TRUE(playing->IsPlaying());

    InitializeVideoModule();
    PlayerLoopStep step = GetPlayerLoopSlotTable()[kPlayerLoopVideoPlayersUpdateSlot];
    ASSERT_NE(step, nullptr);
    camera.pending.push_back({0, 1, FilledFrame(2 * 2 * 2, 0)});
    step();
    EXPECT_TRUE(playing->WasUpdatedThisFrame());
    EXPECT_FALSE(idle->WasUpdatedThisFrame());
    EXPECT_TRUE(camera.pending.empty());
    step();
    EXPECT_FALSE(playing->WasUpdatedThisFrame()) << "the flag is for one frame";
    ShutdownVideoModule();
    EXPECT_EQ(GetPlayerLoopSlotTable()[kPlayerLoopVideoPlayersUpdateSlot], nullptr);
}

TEST_F(WebCamCaptureTest, DefaultDeviceAndPixelChecksReport)
{
    FakeCamera& camera = AddCamera("First cam");
    (void)camera;
    Refresh();
    EngineString name;
    ASSERT_TRUE(GetDefaultWebCamDeviceName(name));
    TexturePtr texture = MakeTexture("First cam", 320, 240);
    orvix::test::LogMessageRecorder log;
    EXPECT_FALSE(CanReadWebCamPixels(*texture));
    EXPECT_EQ(TextsOfMode(log, kLogModeError),
              std::vector<std::string>{"Cannot get pixels when webcam is not running"});
    texture->Play();
    EXPECT_TRUE(CanReadWebCamPixels(*texture));
}

namespace
{
bool NoCameraForTheDefaultDeviceIsReportedCase()
{
    FakeV4L2 fake;
    orvix::test::LogMessageRecorder log;
    EngineString name;
    const bool ok = !GetDefaultWebCamDeviceName(name) &&
                    TextsOfMode(log, kLogModeError) == std::vector<std::string>{"no camera available."};
    return ok;
}
} // namespace

TEST_F(WebCamListTest, NoCameraForTheDefaultDeviceIsReported)
{
    EXPECT_EXIT(std::exit(NoCameraForTheDefaultDeviceIsReportedCase() ? 0 : 1), testing::ExitedWithCode(0), "");
}
