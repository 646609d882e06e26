#include "Runtime/GfxDevice/ScalableBufferManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"

namespace
{
class ScaleDevice : public StubGfxDevice
{
public:
    void SetDynamicResolutionScale(const ScaleHistoryEntry* entry) override { announced.push_back(entry); }
    void SetSurfaceScale(SurfaceRecord*, float, float) override { ++surfaceScaleCalls; }
    std::vector<const ScaleHistoryEntry*> announced;
    int surfaceScaleCalls = 0;
};

class ScalableBufferManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DestroyScalableBufferManager();
        SetGfxDeviceForThread(&device);
    }
    void TearDown() override
    {
        DestroyScalableBufferManager();
        SetGfxDeviceForThread(nullptr);
    }
    ScaleDevice device;
};
} // namespace

TEST_F(ScalableBufferManagerTest, CreationAnnouncesTheFirstHistoryEntry)
{
    ScalableBufferManager* manager = GetScalableBufferManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager, GetScalableBufferManager());
    ASSERT_EQ(1u, device.announced.size());
    EXPECT_EQ(&manager->GetHistoryEntry(0), device.announced[0]);
    EXPECT_FLOAT_EQ(1.0f, device.announced[0]->widthScale);
    EXPECT_FLOAT_EQ(1.0f, device.announced[0]->heightScale);
    EXPECT_EQ(1u, manager->GetHistoryIndex());
}

TEST_F(ScalableBufferManagerTest, FactorsStayOneAfterAResizeRequest)
{
    ScalableBufferManager::ResizeBuffers(0.5f, 0.5f);
    ScalableBufferManager* manager = GetScalableBufferManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_FLOAT_EQ(1.0f, manager->GetWidthScaleFactor());
    EXPECT_FLOAT_EQ(1.0f, manager->GetHeightScaleFactor());
    EXPECT_EQ(1001, ScaledDynamicSize(1001, manager->GetWidthScaleFactor()));
    EXPECT_EQ(501, ScaledDynamicSize(1001, 0.5f));
}

TEST_F(ScalableBufferManagerTest, RegisteringSurfacesCallsNoDeviceOperation)
{
    ScalableBufferManager& manager = *GetScalableBufferManager();
    SurfaceRecord* a = reinterpret_cast<SurfaceRecord*>(0x1000);
    SurfaceRecord* b = reinterpret_cast<SurfaceRecord*>(0x2000);
    manager.RegisterSurface(a);
    manager.RegisterSurface(a);
    manager.RegisterSurface(b);
    EXPECT_TRUE(manager.IsSurfaceRegistered(a));
    manager.UnregisterSurface(a, true);
    manager.UnregisterSurface(reinterpret_cast<SurfaceRecord*>(0x3000), true);
    EXPECT_FALSE(manager.IsSurfaceRegistered(a));
    EXPECT_TRUE(manager.IsSurfaceRegistered(b));
    EXPECT_EQ(0, device.surfaceScaleCalls);
}

TEST_F(ScalableBufferManagerTest, TheHistoryRingWrapsAfterFivePushes)
{
    ScalableBufferManager& manager = *GetScalableBufferManager();
    ScaleHistoryEntry* first = &const_cast<ScaleHistoryEntry&>(manager.GetHistoryEntry(0));
    // Creation pushed once; four more bring the index back to 0.
    for (int i = 0; i < 4; ++i)
        manager.PushScaleHistory();
    EXPECT_EQ(0u, manager.GetHistoryIndex());
    EXPECT_EQ(first, manager.PushScaleHistory());
    EXPECT_EQ(1u, manager.GetHistoryIndex());
}
