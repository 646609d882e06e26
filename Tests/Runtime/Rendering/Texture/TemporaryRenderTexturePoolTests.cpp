#include "Runtime/Rendering/Texture/TemporaryRenderTexturePool.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"
#include "Tests/Support/NullGfxDeviceFixture.h"
#include "Tests/Support/ViewportKeepingNullDevice.h"

namespace
{
int g_PoolColorSpace = -1;
int PoolColorSpace()
{
    return g_PoolColorSpace;
}

// The pool over the null device made the player's way.
class TemporaryRenderTexturePoolTest : public orvix::test::NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        orvix::test::NullGfxDeviceFixture::SetUp();
        GraphicsCaps& caps = *GetGraphicsCaps();
        m_SavedFormat0 = caps.supportsRenderTextureFormat[0];
        m_SavedFormat2 = caps.supportsRenderTextureFormat[2];
        caps.supportsRenderTextureFormat[0] = 1;
        caps.supportsRenderTextureFormat[2] = 1;
        g_PoolColorSpace = -1;
        RegisterActiveColorSpaceQuery(&PoolColorSpace);
    }
    void TearDown() override
    {
        pool.DestroyAll();
        RegisterActiveColorSpaceQuery(nullptr);
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.supportsRenderTextureFormat[0] = m_SavedFormat0;
        caps.supportsRenderTextureFormat[2] = m_SavedFormat2;
        orvix::test::NullGfxDeviceFixture::TearDown();
    }

    TemporaryRenderTexturePool pool;
    uint8_t m_SavedFormat0 = 0;
    uint8_t m_SavedFormat2 = 0;
};

TEST_F(TemporaryRenderTexturePoolTest, AReturnedTextureIsLentAgainForTheSameDescriptionOnly)
{
    RenderTexture* first = pool.GetTemporary2D(64, 64, 0, 2, kRenderTextureReadWriteLinear);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_EQ(first->GetWidth(), 64);
    EXPECT_EQ(first->GetFormat(), 2);
    EXPECT_NE(first->GetTextureID(), 0u);
    // Lent out: a second request gets another one.
    RenderTexture* second = pool.GetTemporary2D(64, 64, 0, 2, kRenderTextureReadWriteLinear);
    EXPECT_NE(second, first);
    pool.ReleaseTemporary(first);
    EXPECT_EQ(pool.GetTemporary2D(64, 64, 0, 2, kRenderTextureReadWriteLinear), first);

    pool.ReleaseTemporary(first);
    const struct
    {
        int32_t width, height, depth, format, readWrite;
    } others[] = {{32, 64, 0, 2, 1}, {64, 32, 0, 2, 1}, {64, 64, 24, 2, 1}, {64, 64, 0, 0, 1}, {64, 64, 0, 2, 2}};
    for (const auto& other : others)
    {
        RenderTexture* texture =
            pool.GetTemporary2D(other.width, other.height, other.depth, other.format, other.readWrite);
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture, first);
    }
    EXPECT_EQ(pool.GetTextureCount(), 7u);
}

TEST_F(TemporaryRenderTexturePoolTest, RequestsThatCannotBeMetGiveNull)
{
    GetGraphicsCaps()->supportsRenderTextureFormat[2] = 0;
    EXPECT_EQ(pool.GetTemporary2D(64, 64, 0, 2, 0), nullptr) << "format not supported";
    EXPECT_EQ(pool.GetTemporary2D(0, 64, 0, 0, 0), nullptr);
    EXPECT_EQ(pool.GetTemporary2D(64, -1, 0, 0, 0), nullptr);
    EXPECT_EQ(pool.GetTemporary2D(64, 64, 0, -1, 0), nullptr);
    EXPECT_EQ(pool.GetTemporary2D(64, 64, 0, 28, 0), nullptr);
    EXPECT_EQ(pool.GetTextureCount(), 0u);
    RenderTexture stranger(8, 8, 0, 0, 0);
    pool.ReleaseTemporary(&stranger);
    pool.ReleaseTemporary(nullptr);
    EXPECT_EQ(pool.GetTextureCount(), 0u);
}

TEST_F(TemporaryRenderTexturePoolTest, TheSRGBFlagFollowsTheReadWriteModeAndTheColorSpace)
{
    const struct
    {
        int colorSpace;
        int32_t readWrite;
        bool srgb;
    } cases[] = {{1, 0, true}, {0, 0, false}, {-1, 0, false}, {1, 1, false}, {0, 2, true}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.colorSpace << " " << row.readWrite);
        g_PoolColorSpace = row.colorSpace;
        RenderTexture* texture = pool.GetTemporary2D(16, 16, 0, 0, row.readWrite);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetSRGBReadWrite(), row.srgb);
        pool.ReleaseTemporary(texture);
    }
}

TEST_F(TemporaryRenderTexturePoolTest, ReturnedTexturesUnusedForMoreThanTheFramesAreDestroyed)
{
    RenderTexture* kept = pool.GetTemporary2D(16, 16, 0, 0, 1);
    RenderTexture* returned = pool.GetTemporary2D(16, 16, 0, 0, 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(returned, nullptr);
    pool.ReleaseTemporary(returned);
    pool.GarbageCollect(2);
    pool.GarbageCollect(2);
    EXPECT_EQ(pool.GetTextureCount(), 2u);
    pool.GarbageCollect(2);
    EXPECT_EQ(pool.GetTextureCount(), 1u) << "three frames unused";
    EXPECT_EQ(pool.GetTemporary2D(16, 16, 0, 0, 1) != kept, true) << "the lent one stays lent";
    pool.ReleaseTemporary(kept);
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetTextureCount(), 1u);
}

TEST_F(TemporaryRenderTexturePoolTest, SetActiveBindsTheTextureAndItsViewportThenTheBackBuffer)
{
    // A device that keeps the viewport it is given is the calling thread's.
    GfxDevice* created = device;
    orvix::test::ViewportKeepingNullDevice keeper;
    SetGfxDevice(&keeper);
    device = &keeper;
    RenderTexture* texture = pool.GetTemporary2D(48, 32, 16, 0, 1);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), texture->GetColorSurface());
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), texture->GetDepthSurface());
    EXPECT_EQ(device->GetViewport().width, 48);
    EXPECT_EQ(device->GetViewport().height, 32);

    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, 0));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    pool.DestroyAll();
    SetGfxDevice(created);
    device = created;
}

TEST(TemporaryRenderTexturePoolHooksTest, TheEngineLifecycleMakesCollectsAndFreesThePool)
{
    EngineLifecycleHooks& hooks = GetEngineLifecycleHooks();
    const EngineLifecycleHooks saved = hooks;
    InstallTemporaryRenderTexturePoolHooks();
    ASSERT_NE(hooks.createTemporaryRenderTexturePool, nullptr);
    hooks.createTemporaryRenderTexturePool();
    EXPECT_NE(GetTemporaryRenderTexturePool(), nullptr);
    hooks.garbageCollectTemporaryRenderTextures(1);
    hooks.destroyAllTemporaryRenderTextures();
    hooks.destroyTemporaryRenderTexturePool();
    EXPECT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    // Without a pool the collection hooks do nothing.
    hooks.garbageCollectTemporaryRenderTextures(1);
    hooks.destroyAllTemporaryRenderTextures();
    hooks = saved;
}
} // namespace
