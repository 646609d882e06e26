#include "Runtime/Assets/PreloadData.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/Objects/DelayedCallTestWorld.h"

namespace orvix::test
{
namespace
{
TEST(PreloadDataTest, GetAssetInstanceIDsAppendsTheListInOrder)
{
    PreloadData preload;
    for (InstanceID id : {5, -2, 9})
        preload.AddAsset(id);
    dynamic_array<InstanceID> out(kMemTest);
    out.push_back(1);
    preload.GetAssetInstanceIDs(out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], -2);
    EXPECT_EQ(out[3], 9);
}

int g_AfterSceneLoadRuns = 0;
int g_FrameRuns = 0;

int32_t CountAfterSceneLoad(Object*, void*)
{
    ++g_AfterSceneLoadRuns;
    return 0;
}

int32_t CountFrame(Object*, void*)
{
    ++g_FrameRuns;
    return 0;
}

// A delayed-call manager with one call due after a scene load and one due
// on a frame pass, both owned by a live object.
class SceneIntegrationTest : public DelayedCallWorldTest
{
protected:
    void SetUp() override
    {
        g_AfterSceneLoadRuns = 0;
        g_FrameRuns = 0;
        DelayedCallWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        Object* owner = ProduceObject(TestThing::GetClassType(), TestThing::GetClassType(), 0, kMemBaseObject,
                                      kObjectCreateNormal);
        ASSERT_NE(owner, nullptr);
        manager->CallDelayed(&CountAfterSceneLoad, owner->GetInstanceID(), nullptr, nullptr, kRunAfterSceneLoad,
                             0.0f, 0.0f);
        manager->CallDelayed(&CountFrame, owner->GetInstanceID(), nullptr, nullptr, kRunFrame, 0.0f, 0.0f);
    }
};

TEST_F(SceneIntegrationTest, FinishSceneIntegrationRunsOnlyTheAfterSceneLoadCalls)
{
    FinishSceneIntegration();
    EXPECT_EQ(g_AfterSceneLoadRuns, 1);
    EXPECT_EQ(g_FrameRuns, 0);
    EXPECT_EQ(manager->GetQueuedCallCount(), 1u);
}

TEST_F(SceneIntegrationTest, FinishSceneIntegrationWithoutADelayedCallManagerDoesNothing)
{
    SetGameManagerByIndex(kDelayedCallManager, nullptr);
    ASSERT_EQ(GetDelayedCallManager(), nullptr);
    FinishSceneIntegration();
    EXPECT_EQ(g_AfterSceneLoadRuns, 0);
    EXPECT_EQ(g_FrameRuns, 0);
    EXPECT_EQ(manager->GetQueuedCallCount(), 2u);
}
} // namespace
} // namespace orvix::test
