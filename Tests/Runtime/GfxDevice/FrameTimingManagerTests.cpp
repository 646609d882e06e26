#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <gtest/gtest.h>

namespace
{
TEST(FrameTimingManagerTest, LivesWithTheGraphicsStartAndMeasuresNothing)
{
    EXPECT_EQ(GetFrameTimingManager(), nullptr);
    CreateFrameTimingManager();
    FrameTimingManager* manager = GetFrameTimingManager();
    ASSERT_NE(manager, nullptr);
    CreateFrameTimingManager();
    EXPECT_EQ(GetFrameTimingManager(), manager);
    manager->CaptureFrameTimings();
    int untouched = 17;
    EXPECT_EQ(manager->GetLatestTimings(4, reinterpret_cast<FrameTiming*>(&untouched)), 0u);
    EXPECT_EQ(untouched, 17);
    EXPECT_EQ(manager->GetVSyncsPerSecond(), 0.0f);
    EXPECT_EQ(manager->GetGpuTimerFrequency(), 0u);
    EXPECT_EQ(manager->GetCpuTimerFrequency(), 0u);
    DestroyFrameTimingManager();
    EXPECT_EQ(GetFrameTimingManager(), nullptr);
}
} // namespace
