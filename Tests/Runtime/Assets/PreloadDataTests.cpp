#include "Runtime/Assets/PreloadData.h"

#include <gtest/gtest.h>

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

TEST(PreloadDataTest, FinishSceneIntegrationWithoutADelayedCallManagerDoesNothing)
{
    FinishSceneIntegration();
    SUCCEED();
}
} // namespace
