#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Modules/Animation/ClipSamplingBindings.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/Audio/Public/AudioFilterLabelRecord.h"
#include "Modules/OrvixWebRequest/WebRequestManager.h"
#include "Modules/OrvixWebRequest/WebRequestTLS.h"
#include "Modules/Terrain/PatchIndexStripCache.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/SharedNodePools.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/Memory/FixedBlockPool.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Rendering/2D/SpriteIDGenerator.h"
#include "Runtime/Rendering/Camera/BuiltinBlitMaterials.h"
#include "Runtime/Rendering/CameraList.h"
#include "Runtime/Rendering/CullingGroupManager.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoops/MotionVectorMaterial.h"
#include "Runtime/Rendering/RenderLoops/ScreenSpaceShadowMaterial.h"
#include "Runtime/Rendering/RendererChangeTracker.h"
#include "Runtime/Rendering/RendererCountMap.h"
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

// The objects of the entries that make one: none before the first pass, each
// after it, none after the clean-up pass, and each again after a further pass.
struct RuntimeObjectCase
{
    const char* name;
    const void* (*object)();
};

bool AllPatchStripEntriesExist()
{
    for (uint32_t mask = 0; mask < kPatchEdgeMaskCount; ++mask)
    {
        const PatchIndexStrip* entry = GetPatchIndexStripEntry(mask);
        if (entry == nullptr || entry->indexCount != 0 || entry->indices != nullptr)
            return false;
    }
    return true;
}

bool AnyPatchStripEntryExists()
{
    for (uint32_t mask = 0; mask < kPatchEdgeMaskCount; ++mask)
    {
        if (GetPatchIndexStripEntry(mask) != nullptr)
            return true;
    }
    return false;
}

const RuntimeObjectCase kRuntimeObjects[] = {
    {"renderer change tracker", []() -> const void* { return GetRendererChangeTracker(); }},
    {"renderer count map", []() -> const void* { return GetRendererCountMap(); }},
    {"culling group manager", []() -> const void* { return GetCullingGroupManager(); }},
    {"audio filter label record", []() -> const void* { return GetAudioFilterLabelRecord(); }},
    {"clip sampling bindings", []() -> const void* { return GetClipSamplingBindings(); }},
    {"web request manager", []() -> const void* { return GetWebRequestManager(); }},
    {"patch index strip of mask 15", []() -> const void* { return GetPatchIndexStripEntry(15); }},
};

// In a child: the process's registry is shared by every test of the binary.
TEST(StartupRuntimeEntriesTest, EntryObjectsExistOnlyBetweenAPassAndItsCleanUpAndComeBackWithTheNextPass)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const RuntimeObjectCase& c : kRuntimeObjects)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                const bool before = c.object() == nullptr;
                RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
                const void* made = c.object();
                // The pass after module registration finds the entry done.
                RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
                const bool kept = made != nullptr && c.object() == made;
                RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
                const bool afterCleanup = c.object() == nullptr;
                RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
                const bool again = c.object() != nullptr;
                std::_Exit((before ? 0 : 1) | (kept ? 0 : 2) | (afterCleanup ? 0 : 4) | (again ? 0 : 8));
            },
            testing::ExitedWithCode(0), "");
    }
    EXPECT_EXIT(
        {
            const bool before = !AnyPatchStripEntryExists();
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            const bool afterPass = AllPatchStripEntriesExist();
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            const bool afterCleanup = !AnyPatchStripEntryExists();
            std::_Exit((before ? 0 : 1) | (afterPass ? 0 : 2) | (afterCleanup ? 0 : 4));
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartupRuntimeEntriesTest, TheEntryObjectsStartEmptyUnderTheirLabels)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ASSERT_NE(GetRendererChangeTracker(), nullptr);
    for (int type = 0; type < RendererChangeTracker::kTypeCount; ++type)
    {
        SCOPED_TRACE(type);
        const RendererTypeSlot* slot = GetRendererChangeTracker()->GetSlot(type);
        ASSERT_NE(slot, nullptr);
        // A renderer class registered at class initialisation has a system of
        // its own; the others are still empty.
        if (slot->jobKernel == nullptr)
        {
            EXPECT_EQ(slot->systemIndex, -1);
            EXPECT_FALSE(slot->ownsSystem);
        }
    }
    EXPECT_EQ(GetRendererChangeTracker()->GetSlot(RendererChangeTracker::kTypeCount), nullptr);
    EXPECT_EQ(GetRendererChangeTracker()->GetSlot(-1), nullptr);

    ASSERT_NE(GetRendererCountMap(), nullptr);
    EXPECT_EQ(GetRendererCountMapHolder().GetLabel(), kMemRenderer);
    EXPECT_EQ(GetRendererCountMapHolder().GetAlignment(), 16u);

    ASSERT_NE(GetCullingGroupManager(), nullptr);
    EXPECT_EQ(GetCullingGroupManager()->groups.GetMemoryLabel(), kMemCulling);

    ASSERT_NE(GetAudioFilterLabelRecord(), nullptr);
    EXPECT_EQ(GetAudioFilterLabelRecord()->label, 27);

    ASSERT_NE(GetClipSamplingBindings(), nullptr);
    EXPECT_EQ(GetClipSamplingBindingsHolder().GetLabel(), kMemAnimation);

    ASSERT_NE(GetWebRequestManager(), nullptr);
    EXPECT_EQ(GetWebRequestManagerHolder().GetLabel(), kMemWebRequest);
    EXPECT_EQ(GetWebRequestManager()->GetRequestCount(), 0u);
    EXPECT_EQ(GetWebRequestManager()->GetScriptHandlerCount(), 0u);
    EXPECT_EQ(GetWebRequestManager()->GetCurlUserCount(), 0);
    EXPECT_FALSE(GetWebRequestManager()->IsInitialized());
}

TEST(StartupRuntimeEntriesTest, ThePassRegistersTheGraphicsInterfaceTableForPlugIns)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    InterfaceRegistry* registry = GetInterfaceRegistry();
    ASSERT_NE(registry, nullptr);
    const auto* graphics =
        static_cast<const GraphicsInterface*>(registry->GetInterfaceSplit(0x7cba0a9ca4ddb544ULL, 0x8c5ad4926eb17b11ULL));
    ASSERT_NE(graphics, nullptr);
    EXPECT_NE(graphics->GetRenderer, nullptr);
    EXPECT_NE(graphics->RegisterDeviceEventCallback, nullptr);
    EXPECT_NE(graphics->UnregisterDeviceEventCallback, nullptr);
    EXPECT_NE(graphics->ReserveEventIDRange, nullptr);
}

// Stand-ins for the cached objects: the clean-ups only forget them.
alignas(16) unsigned char g_MaterialStandIn[16];

TEST(StartupRuntimeEntriesTest, TheCleanUpForgetsTheCachedBuiltinShaderMaterials)
{
    const struct
    {
        const char* owner;
        Material*& slot;
    } slots[] = {
        {"motion vectors", GetMotionVectorMaterialSlot()},
        {"screen-space shadows", GetScreenSpaceShadowMaterialSlot()},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            Material* standIn = reinterpret_cast<Material*>(g_MaterialStandIn);
            for (const auto& s : slots)
                s.slot = standIn;
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            int code = 0;
            for (const auto& s : slots)
                code = code * 2 + (s.slot == nullptr ? 0 : 1);
            std::_Exit(code);
        },
        testing::ExitedWithCode(0), "");
}

TEST(StartupRuntimeEntriesTest, TheBlitMaterialsAreNamedAfterTheirBuiltinShadersInTableOrder)
{
    const char* const expected[kBuiltinBlitMaterialCount] = {
        "Hidden/BlitCopy",
        "Hidden/VR/BlitTexArraySlice",
        "Hidden/BlitCopyDepth",
        "Hidden/ConvertTexture",
        "Hidden/BlitToDepth",
        "Hidden/BlitToDepth_MSAA",
        "Hidden/VR/BlitTexArraySliceToDepth",
        "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
    };
    for (int kind = 0; kind < kBuiltinBlitMaterialCount; ++kind)
        EXPECT_STREQ(GetBuiltinBlitShaderName(kind), expected[kind]);
    EXPECT_EQ(GetBuiltinBlitShaderName(-1), nullptr);
    EXPECT_EQ(GetBuiltinBlitShaderName(kBuiltinBlitMaterialCount), nullptr);
    EXPECT_EQ(GetBuiltinBlitMaterial(kBuiltinBlitMaterialCount), nullptr);
}

TEST(StartupRuntimeEntriesTest, WithoutItsShaderABlitMaterialIsNotMadeAndIsAskedForAgain)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // No shader of these names was loaded: nothing is cached, nothing is made.
    for (int kind = 0; kind < kBuiltinBlitMaterialCount; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(GetBuiltinBlitMaterial(kind), nullptr);
        EXPECT_EQ(GetCachedBuiltinBlitMaterial(kind), nullptr);
    }
}
} // namespace
