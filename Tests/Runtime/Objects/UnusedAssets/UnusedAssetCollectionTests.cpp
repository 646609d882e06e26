#include "Runtime/Objects/UnusedAssets/UnusedAssetCollection.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/UnusedAssets/UnusedAssetMarking.h"
#include "Tests/Runtime/Objects/UnusedAssets/UnusedAssetTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
class UnusedAssetCollectionTest : public UnusedAssetWorldTest
{
protected:
    // A pass with its report kept out of the test output.
    std::string Collect(bool includeManaged = false)
    {
        LogCapture capture;
        UnloadUnusedAssets(includeManaged);
        return capture.Text();
    }
};

TEST_F(UnusedAssetCollectionTest, ScriptMadeTextureIsDestroyedUnlessHideFlag32KeepsIt)
{
    struct Case
    {
        uint32_t hideFlags;
        bool survives;
    };
    const Case cases[] = {{0, false}, {32, true}, {4, false}, {32 | 4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hideFlags);
        TextureStandIn& texture = NewObject<TextureStandIn>("made by a script");
        texture.SetHideFlags(c.hideFlags);
        const InstanceID id = texture.GetInstanceID();
        Collect();
        EXPECT_EQ(IsAlive(id), c.survives);
        if (IsAlive(id))
            DestroySingleObject(&texture);
    }
}

TEST_F(UnusedAssetCollectionTest, MaterialOfARunTimeRendererSurvivesWithWhatItReferences)
{
    GameObject& holder = NewGameObject("holder");
    RendererStandIn& renderer = Add<RendererStandIn>(holder);
    MaterialStandIn& used = NewObject<MaterialStandIn>("used");
    TextureStandIn& texture = NewObject<TextureStandIn>("used texture");
    MaterialStandIn& unused = NewObject<MaterialStandIn>("unused");
    renderer.materials.push_back(PPtr<Object>(&used));
    used.references.push_back(PPtr<Object>(&texture));
    const InstanceID usedID = used.GetInstanceID();
    const InstanceID textureID = texture.GetInstanceID();
    const InstanceID unusedID = unused.GetInstanceID();

    Collect();

    EXPECT_TRUE(IsAlive(holder.GetInstanceID()));
    EXPECT_TRUE(IsAlive(renderer.GetInstanceID()));
    EXPECT_TRUE(IsAlive(usedID));
    EXPECT_TRUE(IsAlive(textureID));
    EXPECT_FALSE(IsAlive(unusedID));
}

// A prefab's objects are candidates like any asset: its renderer's material
// lives only while something reaches the prefab's game object.
TEST_F(UnusedAssetCollectionTest, PersistentRendererKeepsItsMaterialOnlyWhenItsGameObjectIsReached)
{
    for (const bool reached : {false, true})
    {
        SCOPED_TRACE(reached);
        GameObject& prefab = NewGameObject("prefab");
        RendererStandIn& renderer = Add<RendererStandIn>(prefab);
        MaterialStandIn& material = NewObject<MaterialStandIn>("prefab material");
        renderer.materials.push_back(PPtr<Object>(&material));
        prefab.SetIsPersistent(true);
        renderer.SetIsPersistent(true);
        material.SetIsPersistent(true);
        MaterialStandIn& holder = NewObject<MaterialStandIn>("holder");
        holder.SetHideFlags(32);
        if (reached)
            holder.references.push_back(PPtr<Object>(&prefab));
        const InstanceID ids[] = {prefab.GetInstanceID(), renderer.GetInstanceID(), material.GetInstanceID()};

        Collect();

        for (InstanceID id : ids)
            EXPECT_EQ(IsAlive(id), reached) << id;
        DestroySingleObject(&holder);
        if (reached)
        {
            Collect();
            for (InstanceID id : ids)
                EXPECT_FALSE(IsAlive(id)) << id;
        }
    }
}

// A loaded hierarchy is reached through its transforms: from a child's
// Transform up to the root and down into every game object's components.
TEST_F(UnusedAssetCollectionTest, PersistentHierarchyIsReachedThroughItsTransforms)
{
    for (const bool reached : {false, true})
    {
        SCOPED_TRACE(reached);
        GameObject& root = NewNode("root", nullptr, false);
        GameObject& child = NewNode("child", &root, false);
        RendererStandIn& renderer = Add<RendererStandIn>(root);
        MaterialStandIn& material = NewObject<MaterialStandIn>("material");
        renderer.materials.push_back(PPtr<Object>(&material));
        std::vector<InstanceID> ids = {material.GetInstanceID()};
        for (GameObject* gameObject : {&root, &child})
        {
            gameObject->SetIsPersistent(true);
            ids.push_back(gameObject->GetInstanceID());
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                gameObject->GetComponentAtIndex(i).SetIsPersistent(true);
                ids.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
            }
        }
        material.SetIsPersistent(true);
        MaterialStandIn& holder = NewObject<MaterialStandIn>("holder");
        holder.SetHideFlags(32);
        if (reached)
            holder.references.push_back(PPtr<Object>(&TransformOf(child)));

        Collect();

        for (InstanceID id : ids)
            EXPECT_EQ(IsAlive(id), reached) << id;
        DestroySingleObject(&holder);
    }
}

TEST_F(UnusedAssetCollectionTest, AssetListedOnlyByTheResourceContainerOrABundleIsDestroyed)
{
    ResourcesStandIn& resources = NewObject<ResourcesStandIn>("resources");
    SetManager(kResourceManager, &resources);
    BundleStandIn& bundle = NewObject<BundleStandIn>("bundle");
    MaterialStandIn& listed = NewObject<MaterialStandIn>("in the container");
    TextureStandIn& packed = NewObject<TextureStandIn>("in the bundle");
    resources.references.push_back(PPtr<Object>(&listed));
    bundle.references.push_back(PPtr<Object>(&packed));
    const InstanceID listedID = listed.GetInstanceID();
    const InstanceID packedID = packed.GetInstanceID();

    Collect();

    EXPECT_TRUE(IsAlive(resources.GetInstanceID()));
    EXPECT_TRUE(IsAlive(bundle.GetInstanceID())) << "bundles are never unloaded by this pass";
    EXPECT_FALSE(IsAlive(listedID));
    EXPECT_FALSE(IsAlive(packedID));
}

TEST_F(UnusedAssetCollectionTest, WhatABundleKeepsAliveSurvives)
{
    static InstanceID s_Kept = 0;
    MaterialStandIn& kept = NewObject<MaterialStandIn>("kept");
    MaterialStandIn& other = NewObject<MaterialStandIn>("other");
    s_Kept = kept.GetInstanceID();
    SetAssetBundleKeepAliveCollector([](dynamic_array<InstanceID>& out) { out.push_back(s_Kept); });
    const InstanceID otherID = other.GetInstanceID();

    Collect();
    SetAssetBundleKeepAliveCollector(nullptr);

    EXPECT_TRUE(IsAlive(s_Kept));
    EXPECT_FALSE(IsAlive(otherID));
}

TEST_F(UnusedAssetCollectionTest, ReferencesOfNotScannedClassesAreNotFollowed)
{
    struct Case
    {
        const char* holder;
        bool notScanned;
    };
    const Case cases[] = {{"texture", true}, {"material", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.holder);
        ReferencingAsset& holder = c.notScanned ? static_cast<ReferencingAsset&>(NewObject<TextureStandIn>())
                                                : static_cast<ReferencingAsset&>(NewObject<MaterialStandIn>());
        holder.SetHideFlags(32);
        MaterialStandIn& target = NewObject<MaterialStandIn>("target");
        holder.references.push_back(PPtr<Object>(&target));
        const InstanceID targetID = target.GetInstanceID();

        Collect();

        EXPECT_TRUE(IsAlive(holder.GetInstanceID()));
        EXPECT_EQ(IsAlive(targetID), !c.notScanned);
        DestroySingleObject(&holder);
        if (IsAlive(targetID))
            DestroySingleObject(FindInObjectRegistry(targetID));
    }
}

// A not-scanned object reached from a root is kept, only what it points to is not.
TEST_F(UnusedAssetCollectionTest, ReachedNotScannedObjectSurvivesWithoutKeepingItsReferences)
{
    MaterialStandIn& root = NewObject<MaterialStandIn>("root");
    root.SetHideFlags(32);
    TextureStandIn& texture = NewObject<TextureStandIn>("texture");
    MaterialStandIn& behind = NewObject<MaterialStandIn>("behind the texture");
    root.references.push_back(PPtr<Object>(&texture));
    texture.references.push_back(PPtr<Object>(&behind));
    const InstanceID behindID = behind.GetInstanceID();

    Collect();

    EXPECT_TRUE(IsAlive(texture.GetInstanceID()));
    EXPECT_FALSE(IsAlive(behindID));
}

TEST_F(UnusedAssetCollectionTest, ReferenceCyclesAndDeepChainsEndAndKeepWhatIsReached)
{
    MaterialStandIn& root = NewObject<MaterialStandIn>("root");
    root.SetHideFlags(32);
    std::vector<InstanceID> chain;
    ReferencingAsset* previous = &root;
    for (int i = 0; i < 2000; ++i)
    {
        MaterialStandIn& next = NewObject<MaterialStandIn>();
        previous->references.push_back(PPtr<Object>(&next));
        chain.push_back(next.GetInstanceID());
        previous = &next;
    }
    previous->references.push_back(PPtr<Object>(&root)); // back to the start
    MaterialStandIn& islandA = NewObject<MaterialStandIn>("island a");
    MaterialStandIn& islandB = NewObject<MaterialStandIn>("island b");
    islandA.references.push_back(PPtr<Object>(&islandB));
    islandB.references.push_back(PPtr<Object>(&islandA));
    const InstanceID islandIDs[] = {islandA.GetInstanceID(), islandB.GetInstanceID()};

    Collect();

    for (InstanceID id : chain)
        ASSERT_TRUE(IsAlive(id)) << id;
    for (InstanceID id : islandIDs)
        EXPECT_FALSE(IsAlive(id)) << "an unreachable cycle is collected";
}

TEST_F(UnusedAssetCollectionTest, ScriptOnlyBehaviourIsDestroyedUnlessKeptOrReached)
{
    struct Case
    {
        const char* name;
        bool hideFlag32;
        bool referenced;
        bool attached;
        bool survives;
    };
    const Case cases[] = {
        {"alone", false, false, false, false},
        {"hide flag 32", true, false, false, true},
        {"referenced by a kept asset", false, true, false, true},
        {"on a game object", false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* owner = c.attached ? &NewGameObject("owner") : nullptr;
        MonoBehaviour& behaviour = owner != nullptr ? Add<MonoBehaviour>(*owner) : NewObject<MonoBehaviour>();
        if (c.hideFlag32)
            behaviour.SetHideFlags(32);
        MaterialStandIn& holder = NewObject<MaterialStandIn>("holder");
        holder.SetHideFlags(32);
        if (c.referenced)
            holder.references.push_back(PPtr<Object>(&behaviour));
        const InstanceID id = behaviour.GetInstanceID();

        Collect();

        EXPECT_EQ(IsAlive(id), c.survives);
        DestroySingleObject(&holder);
    }
}

TEST_F(UnusedAssetCollectionTest, RootCallbacksMarkExtraRoots)
{
    static InstanceID s_Extra = 0;
    MaterialStandIn& extra = NewObject<MaterialStandIn>("extra");
    TextureStandIn& behind = NewObject<TextureStandIn>("behind");
    extra.references.push_back(PPtr<Object>(&behind));
    s_Extra = extra.GetInstanceID();
    using RootCallback = void (*)(MarkingState&);
    const RootCallback mark = [](MarkingState& marker) {
        MarkInstanceIDReachable(s_Extra, marker);
        // Unknown IDs and 0 are ignored.
        MarkInstanceIDReachable(0, marker);
        MarkInstanceIDReachable(-987654, marker);
        MarkObjectReachable(nullptr, marker);
    };
    GetEngineCallbacks().collectUnusedAssetRoots.Register(mark);

    Collect();
    GetEngineCallbacks().collectUnusedAssetRoots.Unregister(mark);

    EXPECT_TRUE(IsAlive(s_Extra));
    EXPECT_TRUE(IsAlive(behind.GetInstanceID()));
}

// Mended: every manager slot is a root, not only 0 to 23, and so is every
// object that declares itself exempt from unloading.
TEST_F(UnusedAssetCollectionTest, EveryLoadedManagerAndWhatItReferencesSurvives)
{
    for (const int32_t slot : {0, 13, 23, 24, 25, 27})
    {
        SCOPED_TRACE(slot);
        ManagerStandIn& manager = NewObject<ManagerStandIn>("manager");
        MaterialStandIn& setting = NewObject<MaterialStandIn>("setting");
        manager.references.push_back(PPtr<Object>(&setting));
        SetManager(slot, &manager);
        const InstanceID managerID = manager.GetInstanceID();
        const InstanceID settingID = setting.GetInstanceID();

        Collect();

        EXPECT_TRUE(IsAlive(managerID));
        EXPECT_TRUE(IsAlive(settingID));
        SetGameManagerByIndex(slot, nullptr);
        Collect();
        EXPECT_FALSE(IsAlive(managerID));
        EXPECT_FALSE(IsAlive(settingID));
    }
}

TEST_F(UnusedAssetCollectionTest, ObjectExemptFromUnloadSurvivesWithWhatItReferences)
{
    MaterialStandIn& exempt = NewObject<MaterialStandIn>("exempt");
    exempt.exempt = true;
    MaterialStandIn& target = NewObject<MaterialStandIn>("target");
    exempt.references.push_back(PPtr<Object>(&target));
    exempt.SetIsPersistent(true);

    Collect();

    EXPECT_TRUE(IsAlive(exempt.GetInstanceID()));
    EXPECT_TRUE(IsAlive(target.GetInstanceID()));
}

TEST_F(UnusedAssetCollectionTest, RegisteredReferenceMarkerReplacesTheTransferForItsExactClass)
{
    static InstanceID s_Marked = 0;
    for (const bool withMarker : {false, true})
    {
        SCOPED_TRACE(withMarker);
        GameObject& holder = NewGameObject("holder");
        RendererStandIn& renderer = Add<RendererStandIn>(holder);
        MaterialStandIn& viaTransfer = NewObject<MaterialStandIn>("listed");
        MaterialStandIn& viaMarker = NewObject<MaterialStandIn>("marked");
        renderer.materials.push_back(PPtr<Object>(&viaTransfer));
        s_Marked = viaMarker.GetInstanceID();
        const InstanceID transferID = viaTransfer.GetInstanceID();
        if (withMarker)
        {
            ASSERT_TRUE(SetUnloadReferenceMarker(RendererStandIn::GetClassType(), [](Object&, MarkingState& marker) {
                MarkInstanceIDReachable(s_Marked, marker);
            }));
        }

        Collect();
        SetUnloadReferenceMarker(RendererStandIn::GetClassType(), nullptr);

        EXPECT_EQ(IsAlive(transferID), !withMarker);
        EXPECT_EQ(IsAlive(s_Marked), withMarker);
        if (IsAlive(transferID))
            DestroySingleObject(&viaTransfer);
        if (IsAlive(s_Marked))
            DestroySingleObject(&viaMarker);
    }
}

TEST_F(UnusedAssetCollectionTest, PassThatDestroysNothingStillWritesBothReportLines)
{
    GameObject& kept = NewGameObject("kept");
    Add<RendererStandIn>(kept);
    const uint32_t count = GetObjectRegistry()->GetCount();

    const std::string report = Collect();

    EXPECT_EQ(GetObjectRegistry()->GetCount(), count);
    const std::string first =
        "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(count) + ".\n";
    EXPECT_NE(report.find(first), std::string::npos) << report;
    const std::regex second(R"(Total: [0-9]+\.[0-9]{6} ms \(FindLiveObjects: [0-9]+\.[0-9]{6} ms )"
                            R"(CreateObjectMapping: [0-9]+\.[0-9]{6} ms MarkObjects: [0-9]+\.[0-9]{6} ms  )"
                            R"(DeleteObjects: [0-9]+\.[0-9]{6} ms\)\n\n)");
    EXPECT_TRUE(std::regex_search(report, second)) << report;
}

TEST_F(UnusedAssetCollectionTest, ReportCountsTheDestroyedObjects)
{
    for (int i = 0; i < 5; ++i)
        NewObject<MaterialStandIn>();
    const uint32_t count = GetObjectRegistry()->GetCount();

    const std::string report = Collect();

    const std::string expected =
        "\nUnloading 5 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(count - 5) + ".\n";
    EXPECT_NE(report.find(expected), std::string::npos) << report;
}

TEST_F(UnusedAssetCollectionTest, ObjectLoadedDuringThePassIsReportedAndSurvives)
{
    GameObject& holder = NewGameObject("holder");
    RendererStandIn& renderer = Add<RendererStandIn>(holder);
    InstanceID loadedID = 0;
    renderer.onScan = [&loadedID, this] {
        if (loadedID == 0)
            loadedID = NewObject<MaterialStandIn>("loaded meanwhile").GetInstanceID();
    };
    LogMessageRecorder recorder;

    Collect();
    renderer.onScan = nullptr;

    ASSERT_NE(loadedID, 0);
    EXPECT_TRUE(IsAlive(loadedID));
    EXPECT_EQ(recorder.CountContaining("UnloadUnusedAssets incorrect caused some assets to load. This can easily "
                                       "cause deadlocks or crashes."),
              1u);
}

TEST_F(UnusedAssetCollectionTest, ObjectsMadeAtRunTimeInTheSceneAreNeverCandidates)
{
    GameObject& node = NewNode("node", nullptr, true);
    GameObject& child = NewNode("child", &node, true);
    MonoBehaviour& behaviour = Add<MonoBehaviour>(child);
    const InstanceID ids[] = {node.GetInstanceID(), child.GetInstanceID(), TransformOf(node).GetInstanceID(),
                              TransformOf(child).GetInstanceID(), behaviour.GetInstanceID()};

    Collect();

    for (InstanceID id : ids)
        EXPECT_TRUE(IsAlive(id)) << id;
}

TEST_F(UnusedAssetCollectionTest, CalculateAllObjectReferencesOnlyLogsThatItIsMissing)
{
    NewObject<MaterialStandIn>();
    const uint32_t count = GetObjectRegistry()->GetCount();
    LogMessageRecorder recorder;
    {
        LogCapture capture;
        CalculateAllObjectReferences();
    }
    EXPECT_EQ(recorder.CountContaining("Internal: CalculateAllObjectReferences is not implemented when memory "
                                       "profiler is disabled. Enable memory profiler for the build"),
              1u);
    EXPECT_EQ(GetObjectRegistry()->GetCount(), count);
}
} // namespace
} // namespace orvix::test
