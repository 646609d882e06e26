#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/OrvixWebRequest/WebRequestTLS.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/SharedNodePools.h"
#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Rendering/2D/SpriteIDGenerator.h"
#include "Runtime/Rendering/CameraList.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/StereoShaderGlobals.h"

namespace
{
TEST(StartupRuntimeEntriesTest, EachSharedPoolExistsOnceWhateverTheNumberOfUnitsThatAskForIt)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const struct
    {
        FixedBlockPool* const* pool;
        int32_t blockSize;
    } cases[] = {{&g_NodePool88, 88}, {&g_NodePool72, 72}, {&g_NodePool64, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blockSize);
        EXPECT_EQ(GetRuntimeInitializeAndCleanupTable().CountEntriesWithUserData(c.pool), 1);
        ASSERT_NE(*c.pool, nullptr);
        EXPECT_EQ((*c.pool)->GetBlockSize(), c.blockSize);
        EXPECT_EQ((*c.pool)->GetChunkSize(), 0x8000);
    }
    EXPECT_GE(GetRegisteredFixedBlockPoolCount(), 3u);
}

TEST(StartupRuntimeEntriesTest, HoldersCarryTheirLabelsAndNamesAndHoldTheirObjectOnlyAfterThePass)
{
    const struct
    {
        const char* area;
        const char* object;
        MemoryLabel label;
        const char* areaName;
        const char* objectName;
        MemoryLabel holderLabel;
        size_t alignment;
        bool (*created)();
    } cases[] = {
        {"AssetBundle", "AssetBundleManager", kMemManager, GetAssetBundleManagerHolder().GetAreaName(),
         GetAssetBundleManagerHolder().GetObjectName(), GetAssetBundleManagerHolder().GetLabel(),
         GetAssetBundleManagerHolder().GetAlignment(), [] { return GetAssetBundleManagerPointer() != nullptr; }},
        {"Camera", "AllCameras", kMemPermanent, GetAllCamerasHolder().GetAreaName(),
         GetAllCamerasHolder().GetObjectName(), GetAllCamerasHolder().GetLabel(), GetAllCamerasHolder().GetAlignment(),
         [] { return GetAllCameras() != nullptr; }},
        {"Sprite", "SpriteIDGenerator", kMemResource, GetSpriteIDGeneratorHolder().GetAreaName(),
         GetSpriteIDGeneratorHolder().GetObjectName(), GetSpriteIDGeneratorHolder().GetLabel(),
         GetSpriteIDGeneratorHolder().GetAlignment(), [] { return GetSpriteIDGenerator() != nullptr; }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool emptyBefore = true;
            for (const auto& c : cases)
                emptyBefore = emptyBefore && !c.created();
            std::_Exit(emptyBefore ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area);
        EXPECT_STREQ(c.areaName, c.area);
        EXPECT_STREQ(c.objectName, c.object);
        EXPECT_EQ(c.holderLabel, c.label);
        EXPECT_EQ(c.alignment, 16u);
        EXPECT_TRUE(c.created());
    }
}

TEST(StartupRuntimeEntriesTest, TheStereoBuffersAreNamedAfterTheDefaultEntriesWithTheirSizes)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const struct
    {
        const char* name;
        int32_t size;
    } expected[kStereoConstantBufferCount] = {
        {"OrvixStereoGlobals", 1088},          {"OrvixStereoGlobals_LeftRight", 1088}, {"OrvixStereoEyeIndex", 16},
        {"OrvixEyeIndex_Left", 16},            {"OrvixEyeIndex_Right", 16},            {"OrvixStereoEyeIndices", 32},
        {"OrvixStereoEyeIndices_LeftRight", 32}, {"OrvixDrawCallInfo", 16},
    };
    for (int i = 0; i < kStereoConstantBufferCount; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(g_StereoConstantBuffers[i].name.GetName(), expected[i].name);
        EXPECT_EQ(g_StereoConstantBuffers[i].size, expected[i].size);
    }
}

int g_Calls = 0;
void OtherBefore(int)
{
    ++g_Calls;
}
void OtherAfter(int)
{
    ++g_Calls;
}
void OtherPairBefore(int, int)
{
    ++g_Calls;
}

TEST(StartupRuntimeEntriesTest, TheLightmapCleanUpRemovesOnlyItsOwnTwoCallbacksAndKeepsTheOthersInOrder)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    // Start from the lists without the entry's callbacks, whatever ran before.
    RemoveLightmapSettingsCallbacks(nullptr);
    const unsigned removedBefore = callbacks.sceneRemoved.Count();
    const unsigned pairsBefore = callbacks.activeSceneChanged.Count();
    ASSERT_TRUE(callbacks.sceneRemoved.Register(&OtherBefore));
    ASSERT_TRUE(callbacks.activeSceneChanged.Register(&OtherPairBefore));
    AddLightmapSettingsCallbacks(nullptr);
    ASSERT_TRUE(callbacks.sceneRemoved.Register(&OtherAfter));
    EXPECT_EQ(callbacks.sceneRemoved.Count(), removedBefore + 3);
    EXPECT_EQ(callbacks.activeSceneChanged.Count(), pairsBefore + 2);

    RemoveLightmapSettingsCallbacks(nullptr);
    EXPECT_EQ(callbacks.sceneRemoved.Count(), removedBefore + 2);
    EXPECT_EQ(callbacks.activeSceneChanged.Count(), pairsBefore + 1);
    EXPECT_EQ(callbacks.sceneRemoved.IndexOf(&OtherBefore) + 1, callbacks.sceneRemoved.IndexOf(&OtherAfter))
        << "the gap is closed and the order kept";
    EXPECT_GE(callbacks.activeSceneChanged.IndexOf(&OtherPairBefore), 0);

    callbacks.sceneRemoved.Unregister(&OtherBefore);
    callbacks.sceneRemoved.Unregister(&OtherAfter);
    callbacks.activeSceneChanged.Unregister(&OtherPairBefore);
    AddLightmapSettingsCallbacks(nullptr);
}

TEST(StartupRuntimeEntriesTest, TheFirstPassStartsTheTLSLibraryAndListsTheDescriptors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = !IsWebRequestTLSInitialized() && GetMessageList() == nullptr;
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            const bool after = IsWebRequestTLSInitialized() && GetMessageList() != nullptr && !GetMessageList()->empty();
            std::_Exit(before && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
