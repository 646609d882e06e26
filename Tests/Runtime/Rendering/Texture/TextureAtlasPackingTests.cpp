#include "Runtime/Rendering/Texture/Texture2D.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<Texture2D> MakeTexture(const char* name, int w, int h, int format, bool mips = false,
                                       uint8_t fill = 0x80)
{
    auto texture = std::make_unique<Texture2D>(name);
    EXPECT_TRUE(texture->InitTexture(w, h, format, mips ? Texture2D::kInitMipMaps : 0, 1));
    std::memset(texture->GetWritablePixels(), fill, texture->GetImageData()->dataSize);
    return texture;
}

class TextureAtlasTest : public testing::Test
{
protected:
    // The null device's sizes and formats.
    void SetUp() override
    {
        ResetGraphicsCaps();
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.maxTextureSize = 4096;
        for (uint8_t& supported : caps.supportsTextureFormat)
            supported = 1;
    }
    void TearDown() override { ResetGraphicsCaps(); }

    bool Pack(std::vector<Texture2D*> textures, int maxSize = 2048, int padding = 0)
    {
        rects.assign(textures.size(), Rectf(-1, -1, -1, -1));
        return Texture2D::PackTextures(atlas, maxSize, static_cast<int>(textures.size()), textures.data(), rects.data(),
                                       padding, false, false);
    }

    Texture2D atlas{"atlas"};
    std::vector<Rectf> rects;
};

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}
} // namespace

TEST_F(TextureAtlasTest, TwoSquaresLandSideBySide)
{
    auto a = MakeTexture("a", 128, 128, kTexFormatRGBA32, false, 0x11);
    auto b = MakeTexture("b", 128, 128, kTexFormatRGBA32, false, 0x22);
    ASSERT_TRUE(Pack({a.get(), b.get()}));
    EXPECT_EQ(256, atlas.GetGPUWidth());
    EXPECT_EQ(128, atlas.GetGPUHeight());
    EXPECT_EQ(kTexFormatARGB32, atlas.GetImageData()->format);
    ExpectRect(Rectf(0, 0, 0.5f, 1), rects[0]);
    ExpectRect(Rectf(0.5f, 0, 0.5f, 1), rects[1]);
    // The pixels went where the rects say.
    const uint8_t* pixels = atlas.GetImageData()->data;
    EXPECT_EQ(0x11, pixels[4 * 10 + 1]);
    EXPECT_EQ(0x22, pixels[4 * 200 + 1]);
}

TEST_F(TextureAtlasTest, OversizedTextureIsHalvedAndForcesAnUncompressedAtlas)
{
    auto wide = MakeTexture("wide", 4096, 16, kTexFormatDXT1);
    ASSERT_TRUE(Pack({wide.get()}, 1024));
    EXPECT_EQ(1024, atlas.GetGPUWidth());
    EXPECT_EQ(kTexFormatARGB32, atlas.GetImageData()->format);
    ExpectRect(Rectf(0, 0, 1, 1), rects[0]);
    // The block pixels were decoded into the atlas: 0x8080 is (132, 16, 0).
    const uint8_t* pixel = atlas.GetImageData()->data;
    EXPECT_EQ((std::vector<uint8_t>{255, 132, 16, 0}), std::vector<uint8_t>(pixel, pixel + 4));
}

TEST_F(TextureAtlasTest, BlockTexturesInAnUncompressedAtlasAreDecoded)
{
    struct Case
    {
        const char* name;
        bool readable;
        bool mips;
    };
    // Readable ones are read directly, unreadable ones extracted through the
    // scratch image; with mip maps every level arrives.
    const Case cases[] = {{"readable", true, false}, {"unreadable", false, false}, {"mip maps", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto block = MakeTexture("block", 16, 16, kTexFormatDXT1, c.mips, 0x80);
        auto plain = MakeTexture("plain", 16, 16, kTexFormatRGBA32, c.mips, 0x40);
        block->SetReadable(c.readable);
        ASSERT_TRUE(Pack({block.get(), plain.get()}));
        ASSERT_EQ(kTexFormatARGB32, atlas.GetImageData()->format);
        const int levels = c.mips ? atlas.GetMipmapCount() - 1 : 1;
        for (int mip = 0; mip < levels; ++mip)
        {
            SCOPED_TRACE(mip);
            ImageReference level;
            ASSERT_TRUE(atlas.GetWriteImageReference(0, mip, &level));
            const int x = static_cast<int>(rects[0].x * atlas.GetGPUWidth()) >> mip;
            const int y = static_cast<int>(rects[0].y * atlas.GetGPUHeight()) >> mip;
            const uint8_t* pixel = level.GetImageData() + y * level.GetRowBytes() + x * 4;
            EXPECT_EQ((std::vector<uint8_t>{255, 132, 16, 0}), std::vector<uint8_t>(pixel, pixel + 4));
        }
    }
}

TEST_F(TextureAtlasTest, MaximumSizeIsLimitedByTheDeviceAndRaisedToEight)
{
    auto big = MakeTexture("big", 512, 512, kTexFormatRGBA32);
    GetGraphicsCaps()->maxTextureSize = 256;
    ASSERT_TRUE(Pack({big.get()}, 4096));
    EXPECT_EQ(256, atlas.GetGPUWidth());

    auto small = MakeTexture("small", 16, 16, kTexFormatRGBA32);
    GetGraphicsCaps()->maxTextureSize = 4096;
    ASSERT_TRUE(Pack({small.get()}, 5));
    EXPECT_EQ(8, atlas.GetGPUWidth());
    ExpectRect(Rectf(0, 0, 1, 1), rects[0]);
}

TEST_F(TextureAtlasTest, RepeatedTexturesShareARectAndNullGetsZero)
{
    auto a = MakeTexture("a", 64, 64, kTexFormatRGBA32);
    auto b = MakeTexture("b", 64, 64, kTexFormatRGBA32);
    ASSERT_TRUE(Pack({a.get(), nullptr, b.get(), a.get()}));
    ExpectRect(rects[0], rects[3]);
    ExpectRect(Rectf(0, 0, 0, 0), rects[1]);
    EXPECT_NE(rects[0].x, rects[2].x);
    EXPECT_EQ(128, atlas.GetGPUWidth());

    // Only null entries: nothing to pack, still a success.
    Texture2D* none[] = {nullptr};
    Rectf rect(-1, -1, -1, -1);
    EXPECT_TRUE(Texture2D::PackTextures(atlas, 2048, 1, none, &rect, 0, false, false));
    ExpectRect(Rectf(0, 0, 0, 0), rect);
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheInputFormats)
{
    struct Case
    {
        const char* name;
        std::vector<int> formats;
        int atlasFormat;
    };
    const Case cases[] = {
        {"block 10 alone", {kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT1}, kTexFormatDXT1},
        {"one block 12 more", {kTexFormatDXT1, kTexFormatDXT1, kTexFormatDXT5}, kTexFormatDXT5},
        {"any other format", {kTexFormatDXT1, kTexFormatDXT5, kTexFormatRGBA32}, kTexFormatARGB32},
        {"16-bit formats", {kTexFormatARGB4444, kTexFormatRGBA4444}, kTexFormatARGB4444},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Texture2D>> owned;
        std::vector<Texture2D*> list;
        const int sizes[] = {9, 13, 6};
        for (size_t i = 0; i < c.formats.size(); ++i)
        {
            owned.push_back(MakeTexture("t", sizes[i] * 4 + 1, sizes[i] * 4 - 3, c.formats[i]));
            list.push_back(owned.back().get());
        }
        ASSERT_TRUE(Pack(list, 2048, 1));
        EXPECT_EQ(c.atlasFormat, atlas.GetImageData()->format);
        if (IsCompressedTextureFormat(c.atlasFormat))
        {
            for (const Rectf& r : rects)
            {
                EXPECT_EQ(0, static_cast<int>(r.x * atlas.GetGPUWidth() + 0.5f) % 4);
                EXPECT_EQ(0, static_cast<int>(r.y * atlas.GetGPUHeight() + 0.5f) % 4);
            }
        }
    }
}

TEST_F(TextureAtlasTest, SixteenBitAtlasFallsBackWithTheDevice)
{
    auto a = MakeTexture("a", 8, 8, kTexFormatARGB4444);
    GetGraphicsCaps()->supportsTextureFormat[kTexFormatARGB4444] = 0;
    ASSERT_TRUE(Pack({a.get()}));
    EXPECT_EQ(kTexFormatRGBA4444, atlas.GetImageData()->format);
    GetGraphicsCaps()->supportsTextureFormat[kTexFormatRGBA4444] = 0;
    ASSERT_TRUE(Pack({a.get()}));
    EXPECT_EQ(kTexFormatARGB32, atlas.GetImageData()->format);
}

TEST_F(TextureAtlasTest, BlockAtlasCopiesBlocksAndExpandsEightByteOnes)
{
    auto dxt1 = MakeTexture("dxt1", 8, 8, kTexFormatDXT1, false, 0x5A);
    auto dxt5 = MakeTexture("dxt5", 8, 8, kTexFormatDXT5, false, 0x33);
    ASSERT_TRUE(Pack({dxt1.get(), dxt5.get()}));
    ASSERT_EQ(kTexFormatDXT5, atlas.GetImageData()->format);
    const int blocksPerRow = atlas.GetGPUWidth() / 4;
    auto blockAt = [&](const Rectf& r) {
        int bx = static_cast<int>(r.x * atlas.GetGPUWidth()) / 4;
        int by = static_cast<int>(r.y * atlas.GetGPUHeight()) / 4;
        return atlas.GetImageData()->data + (by * blocksPerRow + bx) * 16;
    };
    const uint8_t* expanded = blockAt(rects[0]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF, expanded[i]);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(0x5A, expanded[i]);
    const uint8_t* copied = blockAt(rects[1]);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0x33, copied[i]);
}

TEST_F(TextureAtlasTest, UnreadableTextureInABlockAtlasIsReportedAndSkipped)
{
    auto readable = MakeTexture("readable", 8, 8, kTexFormatDXT1, false, 0x5A);
    auto locked = MakeTexture("locked", 8, 8, kTexFormatDXT1, false, 0x77);
    locked->SetReadable(false);
    orvix::test::LogMessageRecorder recorder;
    ASSERT_TRUE(Pack({readable.get(), locked.get()}));
    EXPECT_EQ(1u, recorder.CountContaining(
                      "Could not read texture data for texture 'locked'. Make sure that Read/Write access is "
                      "enabled in the texture importer advanced settings\n"));
    // The locked texture's area stays zero.
    const int bx = static_cast<int>(rects[1].x * atlas.GetGPUWidth()) / 4;
    const int by = static_cast<int>(rects[1].y * atlas.GetGPUHeight()) / 4;
    EXPECT_EQ(0, atlas.GetImageData()->data[(by * (atlas.GetGPUWidth() / 4) + bx) * 8]);
}

namespace
{
class RefusingTexture : public Texture2D
{
public:
    using Texture2D::Texture2D;
    bool InitTexture(int, int, int, uint32_t, int, intptr_t, uint32_t) override { return false; }
};
} // namespace

TEST_F(TextureAtlasTest, FailingInitTextureLogsAndFails)
{
    RefusingTexture refusing("refusing");
    auto a = MakeTexture("a", 16, 16, kTexFormatRGBA32);
    Texture2D* list[] = {a.get()};
    Rectf rect(-1, -1, -1, -1);
    orvix::test::LogMessageRecorder recorder;
    EXPECT_FALSE(Texture2D::PackTextures(refusing, 2048, 1, list, &rect, 0, true, false));
    EXPECT_EQ(1u, recorder.CountContaining("Unable to init atlas texture"));
    ExpectRect(Rectf(-1, -1, -1, -1), rect);
    EXPECT_EQ(0, refusing.GetUploadCount());
}

TEST_F(TextureAtlasTest, TexturesThatNeverFitShrinkToThreeQuarters)
{
    // Three 32 x 32 never share a 32 x 32 atlas side by side: each pass takes
    // them to three quarters until they fit (32, 24, 18, then 13 fits twice...).
    auto a = MakeTexture("a", 32, 32, kTexFormatRGBA32);
    auto b = MakeTexture("b", 32, 32, kTexFormatRGBA32);
    auto c = MakeTexture("c", 32, 32, kTexFormatRGBA32);
    ASSERT_TRUE(Pack({a.get(), b.get(), c.get()}, 32));
    EXPECT_EQ(32, atlas.GetGPUWidth());
    EXPECT_EQ(32, atlas.GetGPUHeight());
    EXPECT_FLOAT_EQ(13.0f / 32.0f, rects[0].width);

    // Textures of 4 pixels or less never shrink: 100 passes, then failure.
    std::vector<std::unique_ptr<Texture2D>> owned;
    std::vector<Texture2D*> tiny;
    for (int i = 0; i < 5; ++i)
    {
        owned.push_back(MakeTexture("tiny", 4, 4, kTexFormatRGBA32));
        tiny.push_back(owned.back().get());
    }
    EXPECT_FALSE(Pack(tiny, 8));
}

TEST_F(TextureAtlasTest, ApplyRebuildsMipsUploadsAndDropsReadability)
{
    auto a = MakeTexture("a", 16, 16, kTexFormatRGBA32, true, 0xC0);
    Texture2D* list[] = {a.get()};
    Rectf rect;
    ASSERT_TRUE(Texture2D::PackTextures(atlas, 2048, 1, list, &rect, 0, true, true));
    EXPECT_EQ(1, atlas.GetUploadCount());
    EXPECT_FALSE(atlas.IsReadable());
    EXPECT_EQ(5, atlas.GetMipmapCount());
    // The last mip level was rebuilt from level 0.
    ImageReference last;
    ASSERT_TRUE(atlas.GetWriteImageReference(0, 4, &last));
    EXPECT_EQ(0xC0, last.GetImageData()[1]);
}

TEST_F(TextureAtlasTest, ReadingASharedTextureMakesItsPixelsItsOwn)
{
    auto a = MakeTexture("a", 8, 8, kTexFormatRGBA32);
    Texture2D copy("copy");
    copy.SharePixelDataWith(*a);
    ASSERT_EQ(a->GetImageData(), copy.GetImageData());
    ASSERT_TRUE(Pack({a.get()}));
    EXPECT_NE(a->GetImageData(), copy.GetImageData());
}
