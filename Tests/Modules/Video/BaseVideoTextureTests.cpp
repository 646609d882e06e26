#include "Modules/Video/BaseVideoTexture.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class CountingVideoTexture : public BaseVideoTexture
{
public:
    CountingVideoTexture() : BaseVideoTexture(kMemVideo, kObjectCreateNormal) {}
    void Update() override { ++updates; }
    int updates = 0;
};

class BaseVideoTextureTest : public testing::Test
{
protected:
    void SetUp() override { savedNpot = GetGraphicsCaps()->npotSupport; }
    void TearDown() override { GetGraphicsCaps()->npotSupport = savedNpot; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : log.Messages())
            texts.push_back(message.text);
        return texts;
    }

    int32_t savedNpot = 0;
    orvix::test::LogMessageRecorder log;
};
} // namespace

TEST_F(BaseVideoTextureTest, StartsAtSixteenSquareWithoutPixels)
{
    CountingVideoTexture texture;
    EXPECT_EQ(texture.GetGPUWidth(), 16);
    EXPECT_EQ(texture.GetGPUHeight(), 16);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    EXPECT_FALSE(texture.IsPlaying());
}

TEST_F(BaseVideoTextureTest, VideoMemoryIsOpaqueBlackOfTheSize)
{
    GetGraphicsCaps()->npotSupport = 2;
    CountingVideoTexture texture;
    ASSERT_TRUE(texture.InitVideoMemory(5, 3));
    EXPECT_EQ(texture.GetGPUWidth(), 5);
    EXPECT_EQ(texture.GetGPUHeight(), 3);
    EXPECT_FLOAT_EQ(texture.GetUVScaleX(), 1.0f / 5);
    EXPECT_FLOAT_EQ(texture.GetUVScaleY(), 1.0f / 3);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(texture.GetImageBuffer()[i], 0xFF000000u) << i;
    EXPECT_TRUE(log.Messages().empty());
    texture.ReleaseVideoMemory();
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
}

TEST_F(BaseVideoTextureTest, SizesThatCannotBeHeldAreRefused)
{
    struct Case
    {
        int width;
        int height;
    } cases[] = {{INT_MAX, 2}, {65536, 65536}, {30000, 20000}, {0, 4}, {4, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CountingVideoTexture texture;
        orvix::test::LogMessageRecorder caseLog;
        EXPECT_FALSE(texture.InitVideoMemory(c.width, c.height));
        EXPECT_EQ(texture.GetImageBuffer(), nullptr);
        EXPECT_EQ(texture.GetGPUWidth(), 16);
        ASSERT_EQ(caseLog.Messages().size(), 1u);
        EXPECT_EQ(caseLog.Messages()[0].text, "integer overflow in multiplication");
        EXPECT_EQ(caseLog.Messages()[0].mode, kLogModeError);
    }
}

TEST_F(BaseVideoTextureTest, NonPowerOfTwoSizesWarnOnlyWithoutHardwareSupport)
{
    struct Case
    {
        int32_t npot;
        int width;
        int height;
        bool warns;
    } cases[] = {{0, 640, 480, true}, {0, 512, 256, false}, {1, 640, 480, false}, {2, 640, 480, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.npot);
        GetGraphicsCaps()->npotSupport = c.npot;
        CountingVideoTexture texture;
        orvix::test::LogMessageRecorder caseLog;
        EXPECT_TRUE(texture.InitVideoMemory(c.width, c.height));
        if (c.warns)
        {
            ASSERT_EQ(caseLog.Messages().size(), 1u);
            EXPECT_EQ(caseLog.Messages()[0].text,
                      "Warning! Video texture requires non-power-of-two-textures support in hardware.");
            EXPECT_EQ(caseLog.Messages()[0].mode, kLogModeScriptWarning);
        }
        else
        {
            EXPECT_TRUE(caseLog.Messages().empty());
        }
    }
}

TEST_F(BaseVideoTextureTest, YUYVFramesLandRowsReversed)
{
    GetGraphicsCaps()->npotSupport = 2;
    CountingVideoTexture texture;
    ASSERT_TRUE(texture.InitVideoMemory(3, 2));
    // Odd width: the last pixel of a row has its luma only. Row 0 carries a
    // saturated red pair (V high) and grey; row 1 is black.
    const uint8_t frame[] = {76, 85, 76, 255, 128, 0, 0, 128, 0, 128, 0, 0};
    texture.ConvertYUYVFrame(frame);
    const uint32_t* image = texture.GetImageBuffer();
    // Image row 0 is the frame's last row.
    EXPECT_EQ(image[0], 0xFF000000u);
    EXPECT_EQ(image[1], 0xFF000000u);
    EXPECT_EQ(image[2], 0xFF000000u);
    const uint32_t red = image[3];
    EXPECT_GE(red & 0xFF, 250u);
    EXPECT_LE((red >> 8) & 0xFF, 5u);
    EXPECT_LE((red >> 16) & 0xFF, 5u);
    EXPECT_EQ(red >> 24, 0xFFu);
    EXPECT_EQ(image[5], 0xFF808080u);
}

TEST_F(BaseVideoTextureTest, ExtractImageGivesTheBuffer)
{
    GetGraphicsCaps()->npotSupport = 2;
    CountingVideoTexture texture;
    ASSERT_TRUE(texture.InitVideoMemory(2, 2));
    texture.GetImageBuffer()[3] = 0xFF0000FFu;
    uint32_t pixels[4] = {};
    ImageReference image(2, 2, 8, kTexFormatRGBA32, reinterpret_cast<uint8_t*>(pixels));
    ASSERT_TRUE(texture.ExtractImage(&image, 0, false));
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[3], 0xFF0000FFu);
}

TEST_F(BaseVideoTextureTest, FrameStepClearsUpdatedFlagsAndUpdatesOnlyPlayingTextures)
{
    GetGraphicsCaps()->npotSupport = 2;
    CountingVideoTexture playing;
    CountingVideoTexture stopped;
    ASSERT_TRUE(playing.InitVideoMemory(2, 2));
    ASSERT_TRUE(stopped.InitVideoMemory(2, 2));
    playing.Play();
    playing.UploadTextureData();
    stopped.UploadTextureData();
    EXPECT_TRUE(stopped.WasUpdatedThisFrame());
    {
        // A texture that comes and goes leaves the list whole.
        CountingVideoTexture transient;
        transient.Play();
        UpdateVideoTextures();
        EXPECT_EQ(transient.updates, 1);
    }
    UpdateVideoTextures();
    EXPECT_EQ(playing.updates, 2);
    EXPECT_EQ(stopped.updates, 0);
    EXPECT_FALSE(playing.WasUpdatedThisFrame());
    EXPECT_FALSE(stopped.WasUpdatedThisFrame());
    playing.Pause();
    UpdateVideoTextures();
    EXPECT_EQ(playing.updates, 2);
}
