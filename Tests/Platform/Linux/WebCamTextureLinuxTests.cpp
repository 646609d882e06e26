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
#include "Tests/Platform/Linux/WebCamFakeV4L2.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using orvix::test::FakeCamera;
using orvix::test::FakeV4L2;
using orvix::test::TextsOfMode;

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

TEST_F(WebCamCaptureTest, PaddedRowsGiveThePictureOfPackedOnes)
{
    struct Case
    {
        const char* name;
        bool yuyv;
        uint32_t bytesPerPixel;
    };
    const Case cases[] = {{"YUYV", true, 2}, {"RGB32", false, 4}};
    constexpr uint32_t kWidth = 6;
    constexpr uint32_t kHeight = 3;
    constexpr uint32_t kRowPadding = 12;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string packedName = std::string("Packed ") + row.name;
        const std::string paddedName = std::string("Padded ") + row.name;
        for (const std::string& card : {packedName, paddedName})
        {
            FakeCamera& camera = AddCamera(card);
            camera.width = kWidth;
            camera.height = kHeight;
            camera.hasYUYV = row.yuyv;
            camera.pixelFormat = row.yuyv ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_RGB32;
        }
        FakeCamera& padded = fake.cameras.back();
        padded.rowPadding = kRowPadding;
        FakeCamera& packed = fake.cameras[fake.cameras.size() - 2];
        Refresh();

        const size_t rowBytes = kWidth * row.bytesPerPixel;
        const std::vector<uint8_t> packedFrame = FilledFrame(rowBytes * kHeight, 11);
        // The same rows with bytes after each that are no pixels.
        std::vector<uint8_t> paddedFrame;
        for (uint32_t y = 0; y < kHeight; ++y)
        {
            paddedFrame.insert(paddedFrame.end(), packedFrame.begin() + static_cast<std::ptrdiff_t>(rowBytes * y),
                               packedFrame.begin() + static_cast<std::ptrdiff_t>(rowBytes * (y + 1)));
            paddedFrame.insert(paddedFrame.end(), kRowPadding, 0xEE);
        }

        TexturePtr packedTexture = MakeTexture(packedName.c_str(), kWidth, kHeight);
        TexturePtr paddedTexture = MakeTexture(paddedName.c_str(), kWidth, kHeight);
        packedTexture->Play();
        paddedTexture->Play();
        ASSERT_TRUE(packedTexture->IsPlaying());
        ASSERT_TRUE(paddedTexture->IsPlaying());
        EXPECT_EQ(paddedTexture->GetDevice()->bytesPerLine, static_cast<int64_t>(rowBytes + kRowPadding));
        EXPECT_EQ(paddedTexture->GetDevice()->frameSize, static_cast<int64_t>(paddedFrame.size()));
        EXPECT_EQ(paddedTexture->GetMappedBufferCount(), 8);

        packed.pending.push_back({0, 1, packedFrame});
        padded.pending.push_back({0, 1, paddedFrame});
        packedTexture->Update();
        paddedTexture->Update();
        ASSERT_TRUE(paddedTexture->WasUpdatedThisFrame());
        const std::vector<uint32_t> fromPacked(packedTexture->GetImageBuffer(),
                                               packedTexture->GetImageBuffer() + kWidth * kHeight);
        const std::vector<uint32_t> fromPadded(paddedTexture->GetImageBuffer(),
                                               paddedTexture->GetImageBuffer() + kWidth * kHeight);
        EXPECT_EQ(fromPadded, fromPacked);
        if (!row.yuyv)
        {
            EXPECT_EQ(std::memcmp(fromPadded.data(), packedFrame.data(), packedFrame.size()), 0);
        }
    }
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
