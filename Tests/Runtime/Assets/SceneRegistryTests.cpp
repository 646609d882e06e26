#include "Runtime/Assets/SceneRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Assets/SceneTestWorld.h"

namespace orvix::test
{
namespace
{
std::vector<std::string> g_Events;

void RecordRootAdded(Object& root)
{
    g_Events.push_back("root " + std::string(static_cast<GameObject&>(root).GetName()));
}
void RecordMerged(int source, int destination)
{
    g_Events.push_back("merged " + std::to_string(source) + " " + std::to_string(destination));
}

class SceneRegistryTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Events.clear();
        GetEngineCallbacks().rootAddedToScene.Register(&RecordRootAdded);
        GetEngineCallbacks().scenesMerged.Register(&RecordMerged);
    }
    void TearDown() override
    {
        GetEngineCallbacks().rootAddedToScene.Unregister(&RecordRootAdded);
        GetEngineCallbacks().scenesMerged.Unregister(&RecordMerged);
        SceneTest::TearDown();
    }

    // A created, loaded scene with the given roots and name.
    SceneRecord& MakeScene(const char* name, std::vector<const char*> roots)
    {
        SceneRecord& scene = *Registry().CreateScene();
        scene.SetName(EngineString(name));
        for (const char* root : roots)
        {
            GameObject& gameObject = NewRoot(root);
            Transform& transform = *gameObject.QueryComponent<Transform>();
            DetachRootFromScene(transform);
            AttachRootToScene(&scene, transform);
        }
        return scene;
    }
};

TEST_F(SceneRegistryTest, InitialSceneIsActiveAndNewRootsJoinIt)
{
    Registry().CreateInitialScene();
    SceneRecord* scene = Registry().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{ActiveChanged(nullptr, scene)}));
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetBuildIndex(), -1);
    EXPECT_TRUE(scene->GetPath().empty());
    for (int32_t slot = 0; slot < kLevelManagerCount; ++slot)
    {
        Object* manager = scene->GetLevelManager(kFirstLevelManagerIndex + slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetType(), LevelManagerType(slot));
        EXPECT_STREQ(manager->GetName(), LevelManagerType(slot)->className);
        EXPECT_EQ(GetGameManagerByIndex(kFirstLevelManagerIndex + slot), manager) << "activated";
    }

    GameObject& first = NewRoot("first");
    GameObject& second = NewRoot("second");
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"root first", "root second"}));
    EXPECT_EQ(first.GetSceneHandle(), scene->GetHandle());
    Transform& a = *first.QueryComponent<Transform>();
    AttachRootToScene(scene, a);
    EXPECT_EQ(scene->GetRootCount(), 2) << "a listed root is not added twice";
    NewChild(second, "child");
    EXPECT_EQ(scene->GetRootCount(), 2) << "a parented Transform is no root";
    DetachRootFromScene(a);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"second"}));
    EXPECT_EQ(a.GetSceneInternal(), nullptr);
    DetachRootFromScene(a);
    EXPECT_EQ(scene->GetRootCount(), 1) << "detaching an unlisted Transform changes nothing";
}

TEST_F(SceneRegistryTest, HandlesAreNegativeEvenAndNeverObjectIDs)
{
    Registry().CreateInitialScene();
    SceneRecord* a = Registry().CreateScene();
    GameObject& object = NewRoot("x");
    SceneRecord* b = Registry().CreateScene();
    std::vector<int32_t> handles = {Registry().GetDontDestroyOnLoadScene().GetHandle(),
                                    Registry().GetSceneAt(0)->GetHandle(), a->GetHandle(), b->GetHandle()};
    for (int32_t handle : handles)
    {
        EXPECT_LT(handle, 0);
        EXPECT_EQ(handle % 2, 0);
        EXPECT_NE(handle, object.GetInstanceID());
    }
    EXPECT_EQ(Registry().GetSceneByHandle(0), nullptr);
    EXPECT_EQ(Registry().GetSceneByHandle(a->GetHandle()), a);
    EXPECT_EQ(Registry().GetSceneByHandle(handles[0]), &Registry().GetDontDestroyOnLoadScene());
    EXPECT_EQ(Registry().GetSceneCount(), 3u) << "the DontDestroyOnLoad scene is not listed";
    const SceneRecord& keep = Registry().GetDontDestroyOnLoadScene();
    EXPECT_STREQ(keep.GetName().c_str(), "DontDestroyOnLoad");
    EXPECT_STREQ(keep.GetPath().c_str(), "DontDestroyOnLoad");
    EXPECT_TRUE(keep.IsLoaded());
}

TEST_F(SceneRegistryTest, FindsScenesByNameFolderRuleAndByExactPath)
{
    SceneRecord& level1 = MakeScene("Level1", {});
    level1.SetPath(EngineString("Assets/Level1.orvix"), GUID());
    SceneRecord& folder = MakeScene("A/LEVEL1", {});
    SceneRecord& untitled = MakeScene("", {});
    struct Case
    {
        const char* query;
        SceneRecord* expected;
    };
    const Case byName[] = {{"level1", &level1}, {"LEVEL1", &level1}, {"a/level1", &folder}, {"b/level1", nullptr},
                           {"Level1.orvix", nullptr}, {"", &untitled}, {"level", nullptr}};
    for (const Case& c : byName)
        EXPECT_EQ(Registry().FindSceneByName(EngineString(c.query)), c.expected) << c.query;
    const Case byPath[] = {{"Assets/Level1.orvix", &level1}, {"assets/level1.orvix", nullptr}, {"", &folder}};
    for (const Case& c : byPath)
        EXPECT_EQ(Registry().FindSceneByPath(EngineString(c.query)), c.expected) << c.query;
    EXPECT_STREQ(level1.GetName().c_str(), "Level1") << "the path's file name without extension";
    EXPECT_EQ(Registry().FindSceneByBuildIndex(-1), &level1);
    EXPECT_EQ(Registry().FindSceneByBuildIndex(3), nullptr);
}

TEST_F(SceneRegistryTest, DontDestroyOnLoadTakesRootsOnly)
{
    Registry().CreateInitialScene();
    GameObject& root = NewRoot("root");
    GameObject& child = NewChild(root, "child");
    g_Events.clear();
    SceneRecord& keep = Registry().GetDontDestroyOnLoadScene();

    EXPECT_FALSE(Registry().DontDestroyOnLoad(child.QueryComponent<Transform>()));
    EXPECT_EQ(messages.CountStartingWith(
                  "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."),
              1);
    Object* manager = Registry().GetActiveScene()->GetLevelManager(kRenderSettingsManager);
    EXPECT_FALSE(Registry().DontDestroyOnLoad(manager)) << "neither GameObject nor Component";
    EXPECT_EQ(messages.Messages().size(), 1u) << "and no message for it";

    EXPECT_TRUE(Registry().DontDestroyOnLoad(root.QueryComponent<Transform>()));
    GameObject& other = NewRoot("other");
    EXPECT_TRUE(Registry().DontDestroyOnLoad(&other));
    EXPECT_TRUE(Registry().DontDestroyOnLoad(&root)) << "again: to the end of the list";
    EXPECT_EQ(RootNames(keep), (std::vector<std::string>{"other", "root"}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"root root", "root other", "root other", "root root"}));
    EXPECT_EQ(Registry().GetActiveScene()->GetRootCount(), 0);

    std::set<InstanceID> kept;
    Registry().CollectDontDestroyOnLoadObjects(kept);
    for (Object* object : {static_cast<Object*>(&root), static_cast<Object*>(&child), static_cast<Object*>(&other)})
        EXPECT_EQ(kept.count(object->GetInstanceID()), 1u) << object->GetName();
}

TEST_F(SceneRegistryTest, UnloadRefusesTheLastLoadedSceneAndLoadingScenes)
{
    Registry().CreateInitialScene();
    SceneRecord* only = Registry().GetActiveScene();
    SceneRecord& loading = MakeScene("loading", {});
    loading.SetLoadingState(kSceneLoading);
    EXPECT_FALSE(Registry().UnloadScene(only));
    EXPECT_EQ(messages.CountStartingWith("Unloading the last loaded scene (build index: -1), is not supported. Please "
                                         "use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to "
                                         "another scene."),
              1);
    EXPECT_FALSE(Registry().UnloadScene(&loading));
    EXPECT_FALSE(Registry().UnloadScene(&Registry().GetDontDestroyOnLoadScene()));
    EXPECT_EQ(messages.Messages().size(), 1u) << "the other refusals are silent";
    EXPECT_EQ(Registry().GetSceneCount(), 2u);
    EXPECT_TRUE(only->IsLoaded());
}

TEST_F(SceneRegistryTest, UnloadingTheActiveSceneActivatesAnotherBeforeItsRootsGo)
{
    SceneRecord& a = MakeScene("a", {"a1", "a2"});
    SceneRecord& b = MakeScene("b", {"b1"});
    SceneRecord& c = MakeScene("c", {});
    ASSERT_TRUE(Registry().SetActiveScene(&a));
    EXPECT_FALSE(Registry().SetActiveScene(&a)) << "already active";
    const InstanceID a1 = GetGameManagerByIndex(kRenderSettingsManager)->GetInstanceID();
    EXPECT_EQ(a.GetLevelManagerID(1), a1);
    ManagedCalls().clear();
    const std::string unloaded = Unloaded(&a);
    const std::string changed = ActiveChanged(&a, &b);
    const int32_t handle = a.GetHandle();
    ASSERT_TRUE(Registry().UnloadScene(&a));
    EXPECT_EQ(ManagedCalls(), (std::vector<std::string>{changed, unloaded}));
    EXPECT_EQ(Registry().GetActiveScene(), &b);
    EXPECT_EQ(GetGameManagerByIndex(kRenderSettingsManager), b.GetLevelManager(kRenderSettingsManager));
    EXPECT_EQ(Registry().GetSceneByHandle(handle), nullptr) << "a record that left the list is invalid for good";
    EXPECT_EQ(FindInObjectRegistry(a1), nullptr) << "its level managers are destroyed";
    EXPECT_EQ(Registry().GetSceneCount(), 2u);
    EXPECT_EQ(Registry().GetSceneAt(1), &c);
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetClassType(), gameObjects, false);
    EXPECT_EQ(gameObjects.size(), 1u) << "only b1 is left";
}

TEST_F(SceneRegistryTest, MergeAppendsTheSourceRootsAndUnloadsTheSource)
{
    SceneRecord& a = MakeScene("A", {"a1", "a2"});
    SceneRecord& b = MakeScene("B", {"b1"});
    const int32_t aHandle = a.GetHandle();
    const int32_t bHandle = b.GetHandle();
    g_Events.clear();
    EXPECT_TRUE(Registry().MergeScenes(&a, &b));
    EXPECT_EQ(RootNames(b), (std::vector<std::string>{"b1", "a1", "a2"}));
    EXPECT_EQ(g_Events, (std::vector<std::string>{"merged " + std::to_string(aHandle) + " " + std::to_string(bHandle)}))
        << "no root-added events";
    EXPECT_EQ(Registry().GetSceneByHandle(aHandle), nullptr);
    EXPECT_EQ(Registry().GetSceneCount(), 1u);

    Registry().DontDestroyOnLoad(&NewRoot("kept"));
    EXPECT_FALSE(Registry().MergeScenes(&Registry().GetDontDestroyOnLoadScene(), &b));
    EXPECT_EQ(RootNames(b), (std::vector<std::string>{"b1", "a1", "a2", "kept"}));
    EXPECT_TRUE(Registry().GetDontDestroyOnLoadScene().IsLoaded());
}

TEST_F(SceneRegistryTest, LevelManagersKeepTheFirstOfAClassAndMakeTheMissing)
{
    auto make = [](int32_t slot) {
        return ProduceObject(LevelManagerType(slot), LevelManagerType(slot), 0, kMemBaseObject, kObjectCreateNormal);
    };
    Object* occlusion = make(0);
    Object* firstRender = make(1);
    Object* secondRender = make(1);
    Object* lightmaps = make(2);
    ObjectAwakeQueue loaded(kMemTempAlloc);
    for (Object* object : {occlusion, firstRender, secondRender, lightmaps})
        loaded.Add(*object);
    SceneRecord& scene = MakeScene("s", {});
    scene.AssignLevelManagers(loaded);
    EXPECT_EQ(messages.CountStartingWith("Multiple managers are loaded of type: RenderSettings"), 1);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(scene.GetLevelManager(kOcclusionCullingSettingsManager), occlusion);
    EXPECT_EQ(scene.GetLevelManager(kRenderSettingsManager), firstRender);
    EXPECT_EQ(scene.GetLevelManager(kLightmapSettingsManager), lightmaps);
    Object* navMesh = scene.GetLevelManager(kNavMeshSettingsManager);
    ASSERT_NE(navMesh, nullptr);
    EXPECT_NE(navMesh, secondRender);
    EXPECT_STREQ(navMesh->GetName(), "NavMeshSettings");
    EXPECT_TRUE(scene.HasLevelManager(firstRender));
    EXPECT_FALSE(scene.HasLevelManager(secondRender));
    EXPECT_TRUE(Registry().IsLevelManagerOfAnyScene(firstRender));
    EXPECT_EQ(scene.GetLevelManager(kTimeManager), nullptr);
    DestroySingleObject(secondRender);
}
} // namespace
} // namespace orvix::test
