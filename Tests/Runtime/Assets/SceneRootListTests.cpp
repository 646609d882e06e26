#include "Runtime/Assets/SceneRootList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
std::vector<Transform*> g_Added;

void RecordAdded(Scene&, Transform& root)
{
    g_Added.push_back(&root);
}

// GameObjects with Transforms in a fresh object model, the scene calls installed.
class SceneRootListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
        TypeRegistry::CreateGlobal();
        ObjectRegistry::Create();
        RegisterNonObjectTypes();
        RegisterEditorExtensionClass();
        RegisterComponentClass();
        RegisterGameObjectClass();
        RegisterTransformClass();
        GetTypeRegistry()->InitializeAllTypes();
        GetTypeRegistry()->CallInitializeCallbacks();
        InstallSceneRootCalls();
        g_Added.clear();
    }
    void TearDown() override
    {
        SetActiveScene(nullptr);
        dynamic_array<Object*> left(kMemTempAlloc);
        FindObjectsOfType(Transform::GetClassType(), left, false);
        for (Object* object : left)
            DestroySingleObject(object);
        dynamic_array<Object*> rest(kMemTempAlloc);
        FindObjectsOfType(Object::GetClassType(), rest, false);
        for (Object* object : rest)
            DestroySingleObject(object);
        UninstallSceneRootCalls();
        GetTypeRegistry()->CallCleanupCallbacks();
        ObjectRegistry::Destroy();
        TypeRegistry::Destroy();
    }

    static GameObject& NewRoot()
    {
        auto& gameObject = *static_cast<GameObject*>(ProduceObject(
            GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
        auto& transform = *static_cast<Transform*>(ProduceObject(Transform::GetClassType(), Transform::GetClassType(),
                                                                 0, kMemBaseObject, kObjectCreateNormal));
        gameObject.AppendComponent(transform);
        return gameObject;
    }
};

TEST_F(SceneRootListTest, NewRootsJoinTheActiveSceneOnceWithItsCallbacks)
{
    Scene scene(17);
    ASSERT_TRUE(scene.AddRootAddedCallback(&RecordAdded));
    SetActiveScene(&scene);
    GameObject& first = NewRoot();
    GameObject& second = NewRoot();
    Transform& a = *first.QueryComponent<Transform>();
    Transform& b = *second.QueryComponent<Transform>();
    ASSERT_EQ(scene.GetRoots().GetCount(), 2);
    EXPECT_EQ(scene.GetRoots().GetRoot(0), &a);
    EXPECT_EQ(scene.GetRoots().GetRoot(1), &b);
    EXPECT_EQ(scene.GetRoots().GetRoot(2), nullptr);
    SceneRootList::Add(scene, a);
    EXPECT_EQ(scene.GetRoots().GetCount(), 2) << "a listed root is not added twice";
    EXPECT_EQ(g_Added, (std::vector<Transform*>{&a, &b}));
    EXPECT_EQ(first.GetSceneHandle(), 17);

    SceneRootList::Remove(a);
    EXPECT_EQ(scene.GetRoots().GetCount(), 1);
    EXPECT_EQ(a.GetSceneInternal(), nullptr);
    EXPECT_FALSE(a.GetSceneRootLink().IsLinked());
    EXPECT_EQ(first.GetSceneHandle(), -1);
    SceneRootList::Remove(a);
    EXPECT_EQ(scene.GetRoots().GetCount(), 1) << "removing an unlisted Transform changes nothing";
    SceneRootList::Remove(b);
}

TEST_F(SceneRootListTest, WithoutAnActiveSceneRootsJoinNone)
{
    GameObject& root = NewRoot();
    EXPECT_FALSE(root.QueryComponent<Transform>()->GetSceneRootLink().IsLinked());
    EXPECT_EQ(root.GetSceneHandle(), -1);
}

TEST_F(SceneRootListTest, AFullCallbackListRefusesMore)
{
    Scene scene(1);
    for (int i = 0; i < Scene::kMaxRootAddedCallbacks; ++i)
        EXPECT_TRUE(scene.AddRootAddedCallback(&RecordAdded));
    EXPECT_FALSE(scene.AddRootAddedCallback(&RecordAdded));
}
} // namespace
