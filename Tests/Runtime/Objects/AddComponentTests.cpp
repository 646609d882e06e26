#include "Runtime/Objects/AddComponent.h"

#include <string>

#include "Runtime/Core/EngineString.h"
#include "Tests/Runtime/Objects/ComponentStandInWorld.h"

namespace orvix::test
{
namespace
{
class AddComponentTest : public ComponentStandInWorldTest
{
};

struct AddCase
{
    const char* existing; // added first (no checks), or null
    const char* added;
    const char* message;    // expected refusal, or null when the add succeeds
    const char* components; // the GameObject's classes afterwards
};

TEST_F(AddComponentTest, PlansRequirementsAndRefusesRuleBreaks)
{
    const AddCase cases[] = {
        {nullptr, "HingeJoint2D", nullptr, "Transform, Rigidbody2D, HingeJoint2D"},
        {"Rigidbody2D", "BoxCollider",
         "Can't add component 'BoxCollider' to X because it conflicts with the existing 'Rigidbody2D' derived "
         "component!",
         "Transform, Rigidbody2D"},
        {"BoxCollider", "Rigidbody2D",
         "Can't add component 'Rigidbody2D' to X because it conflicts with the existing 'BoxCollider' derived "
         "component!",
         "Transform, BoxCollider"},
        {nullptr, "AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object "
         "'X' first.",
         "Transform"},
        {"AudioSource", "AudioLowPassFilter", nullptr, "Transform, AudioSource, AudioLowPassFilter"},
        {"MeshRenderer", "MeshRenderer",
         "Can't add component 'MeshRenderer' to X because such a component is already added to the game object!",
         "Transform, MeshRenderer"},
        {"WheelCollider", "WheelCollider",
         "Can't add component 'WheelCollider' to X because such a component is already added to the game object!",
         "Transform, WheelCollider"},
        {"BoxCollider", "BoxCollider", nullptr, "Transform, BoxCollider, BoxCollider"},
        {"PointEffector2D", "AreaEffector2D",
         "Can't add component 'AreaEffector2D' to X because it conflicts with the existing 'PointEffector2D' derived "
         "component!",
         "Transform, PointEffector2D"},
        {"RectTransform", "Transform",
         "Can't add component 'Transform' to X because such a component is already added to the game object!",
         "RectTransform"},
        {nullptr, "Collider",
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from "
         "'Collider' instead.",
         "Transform"},
        {nullptr, "MeshRenderer", nullptr, "Transform, MeshRenderer"},
    };
    for (const AddCase& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("X");
        if (c.existing != nullptr)
        {
            EngineString ignored;
            ASSERT_NE(AddComponent(gameObject, Type(c.existing), &ignored), nullptr) << ignored.c_str();
        }
        EngineString error;
        Component* added = AddComponent(gameObject, Type(c.added), &error);
        if (c.message == nullptr)
        {
            ASSERT_NE(added, nullptr) << c.added << ": " << error.c_str();
            EXPECT_EQ(added->GetType(), Type(c.added));
            EXPECT_EQ(&gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1), added);
            EXPECT_STREQ(error.c_str(), "");
        }
        else
        {
            EXPECT_EQ(added, nullptr) << c.added;
            EXPECT_STREQ(error.c_str(), c.message);
        }
        EXPECT_EQ(ComponentNames(gameObject), c.components) << c.added;
        // Without an error string the refusal is silent and only the result shows it.
        if (c.message != nullptr)
        {
            EXPECT_EQ(AddComponent(gameObject, Type(c.added), nullptr), nullptr);
        }
    }
}

TEST_F(AddComponentTest, CanvasReplacesThePlainTransformKeepingChildren)
{
    GameObject& parent = NewNode("Parent", nullptr, true);
    GameObject& child = NewNode("Child", &parent, true);
    EngineString error;
    Component* canvas = AddComponent(parent, Type("Canvas"), &error);
    ASSERT_NE(canvas, nullptr) << error.c_str();
    Component& first = parent.GetComponentAtIndex(0);
    EXPECT_EQ(first.GetType(), RectTransform::GetClassType());
    EXPECT_EQ(&parent.GetComponentAtIndex(parent.GetComponentCount() - 1), canvas);
    EXPECT_EQ(TransformOf(child).GetParent(), &first);
    EXPECT_EQ(static_cast<Transform&>(first).GetChildrenCount(), 1u);
    EXPECT_TRUE(WouldAddingAddTransform(child, Type("Canvas")));
    EXPECT_FALSE(WouldAddingAddTransform(child, Type("BoxCollider")));
}

TEST_F(AddComponentTest, AddsByNameWithOrWithoutTheEnginePrefix)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"BoxCollider", nullptr},
        {"OrvixEngine.BoxCollider", nullptr},
        {"GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {"OrvixEngine.NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"", "Can't add component because class '' doesn't exist!"},
        {nullptr, "Can't add component because class '' doesn't exist!"},
        {"boxcollider", "Can't add component because class 'boxcollider' doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("Y");
        EngineString error;
        Component* added = AddComponentByName(gameObject, c.name, &error);
        if (c.message == nullptr)
        {
            ASSERT_NE(added, nullptr) << c.name;
            EXPECT_EQ(added->GetType(), Type("BoxCollider"));
        }
        else
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_STREQ(error.c_str(), c.message);
        }
    }
    GameObject& longName = NewBareGameObject("Z");
    const std::string huge(1000000, 'a');
    EngineString error;
    EXPECT_EQ(AddComponentByName(longName, huge.c_str(), &error), nullptr);
    EXPECT_EQ(longName.GetComponentCount(), 1);
}

TEST_F(AddComponentTest, BeingDestroyedGameObjectTakesNoComponent)
{
    GameObject& gameObject = NewBareGameObject("D");
    gameObject.MarkBeingDestroyed();
    EngineString error;
    EXPECT_EQ(AddComponent(gameObject, Type("BoxCollider"), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component to object that is being destroyed.");
    EXPECT_EQ(AddComponent(gameObject, nullptr, &error), nullptr);
}
} // namespace
} // namespace orvix::test
