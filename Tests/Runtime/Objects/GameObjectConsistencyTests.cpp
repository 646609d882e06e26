#include <gtest/gtest.h>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
class GameObjectConsistencyTest : public GameObjectWorldTest
{
protected:
    // A GameObject whose first entry is an awake Transform.
    GameObject& WithTransform(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        gameObject.AppendComponent(NewComponent<Transform>());
        return gameObject;
    }

    static int Count(const EngineMessageCapture& capture, const std::string& text, InstanceID context)
    {
        int count = 0;
        for (const CapturedMessage& message : capture.Messages())
        {
            if (message.text.compare(0, text.size(), text) == 0)
            {
                EXPECT_EQ(message.instanceID, context) << text;
                EXPECT_EQ(message.mode, kLogModeError) << text;
                ++count;
            }
        }
        return count;
    }
};

TEST_F(GameObjectConsistencyTest, DuplicateEntriesAreRemovedWithTheClassNamed)
{
    GameObject& gameObject = WithTransform("Cube");
    MeshFilterProbe& filter = NewComponent<MeshFilterProbe>();
    gameObject.AppendComponentPair(filter);
    gameObject.AppendComponentPair(filter);
    gameObject.AppendComponentPair(filter);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(Count(capture,
                    "Object GameObject (named 'Cube') has multiple entries of the same MeshFilter component. Removing "
                    "it!",
                    gameObject.GetInstanceID()),
              2);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &filter);
}

TEST_F(GameObjectConsistencyTest, EntriesThatCannotBeLoadedAreDropped)
{
    GameObject& gameObject = WithTransform("Holder");
    ProbeComponent& kept = NewComponent<ProbeComponent>();
    gameObject.AppendComponentPair(NewComponent<ProbeComponent>());
    gameObject.AppendComponentPair(kept);
    gameObject.SetComponentAtIndexByInstanceID(123456789, 1);
    ASSERT_EQ(gameObject.GetComponentPtrAtIndex(1), nullptr);
    EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(1), ComponentPair::kNoComponentTypeIndex);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(Count(capture, "Component could not be loaded when loading game object. Cleaning up!",
                    gameObject.GetInstanceID()),
              1);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &kept);
}

TEST_F(GameObjectConsistencyTest, BackReferencesAreFixedOrForeignEntriesRemoved)
{
    GameObject& gameObject = WithTransform("Holder");
    GameObject& other = NewGameObject("Other");
    ProbeComponent& broken = NewComponent<ProbeComponent>();
    ProbeComponent& foreign = NewComponent<ProbeComponent>();
    gameObject.AppendComponentPair(broken);
    gameObject.AppendComponentPair(foreign);
    broken.SetGameObjectInternal(nullptr);
    foreign.SetGameObjectInternal(&other);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(Count(capture, "Component (ProbeComponent) has a broken GameObject reference. Fixing!",
                    gameObject.GetInstanceID()),
              1);
    EXPECT_EQ(Count(capture, "Failed to load component (ProbeComponent)! Removing it!", gameObject.GetInstanceID()), 1);
    EXPECT_EQ(broken.GetGameObjectPtr(), &gameObject);
    EXPECT_EQ(foreign.GetGameObjectPtr(), &other) << "neither destroyed nor detached from the other";
    EXPECT_EQ(foreign.GetHideFlags(), 61u);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &broken);
}

TEST_F(GameObjectConsistencyTest, MissingTransformIsAddedAtTheFront)
{
    GameObject& gameObject = NewGameObject("Bare");
    ProbeComponent& probe = Add<ProbeComponent>(gameObject);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(Count(capture, "Transform component could not be found on game object. Adding one!",
                    gameObject.GetInstanceID()),
              1);
    EXPECT_EQ(capture.CountStartingWith("GameObject has multiple Transform components!"), 0);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), gameObject.QueryComponent<Transform>());
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0)->GetType(), Transform::GetClassType());
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &probe);
}

TEST_F(GameObjectConsistencyTest, TransformFoundLaterMovesToTheFront)
{
    GameObject& gameObject = NewGameObject("Shuffled");
    ProbeComponent& probe = Add<ProbeComponent>(gameObject);
    Transform& transform = NewComponent<Transform>();
    gameObject.AppendComponent(transform);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &transform);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &probe);
}

TEST_F(GameObjectConsistencyTest, RectTransformAfterATransformIsKeptWithItsPoseAndChildren)
{
    GameObject& gameObject = NewNode("Panel", nullptr, true);
    Transform& plain = TransformOf(gameObject);
    plain.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    plain.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    GameObject& child = NewNode("Child", &gameObject, true);
    RectTransform& rect = NewComponent<RectTransform>();
    gameObject.AppendComponentPair(rect);
    const InstanceID plainID = plain.GetInstanceID();

    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    EXPECT_EQ(Count(capture, "GameObject has multiple Transform components! Merged into single one.",
                    gameObject.GetInstanceID()),
              1);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &rect);
    EXPECT_EQ(gameObject.QueryComponent<Transform>(), &rect);
    EXPECT_EQ(FindInObjectRegistry(plainID), nullptr) << "the merged Transform is destroyed";
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    const Vector3f position = rect.GetLocalPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    EXPECT_FLOAT_EQ(rect.GetLocalScale().y, 2.0f);
    EXPECT_FLOAT_EQ(rect.GetStoredAnchoredPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(rect.GetStoredAnchoredPosition().y, 2.0f);
    ASSERT_EQ(rect.GetChildrenCount(), 1u);
    EXPECT_EQ(&rect.GetChild(0), &TransformOf(child));
    EXPECT_EQ(TransformOf(child).GetParent(), &rect);
}

TEST_F(GameObjectConsistencyTest, PersistentGameObjectWithTwoTransformsIsLeftAlone)
{
    GameObject& gameObject = NewGameObject("Prefab");
    Transform& plain = NewComponent<Transform>();
    RectTransform& rect = NewComponent<RectTransform>();
    gameObject.AppendComponentPair(plain);
    gameObject.AppendComponentPair(rect);
    gameObject.SetIsPersistent(true);
    EngineMessageCapture capture;
    gameObject.CheckConsistency();
    gameObject.SetIsPersistent(false);
    EXPECT_EQ(Count(capture, "Prefab has multiple Transform components! Removing them automatically would not be safe.",
                    gameObject.GetInstanceID()),
              1);
    EXPECT_EQ(capture.CountStartingWith("GameObject has multiple"), 0);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &plain);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &rect);
}

TEST_F(GameObjectConsistencyTest, ComponentCheckAppendsEvenATransformLast)
{
    GameObject& gameObject = NewGameObject("Holder");
    Add<ProbeComponent>(gameObject);
    Transform& transform = NewComponent<Transform>();
    transform.SetGameObjectInternal(&gameObject);
    EngineMessageCapture capture;
    transform.Component::CheckConsistency();
    EXPECT_EQ(capture.CountStartingWith("CheckConsistency: GameObject does not reference component Transform. Fixing."),
              1);
    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &transform);
}
} // namespace
} // namespace orvix::test
