#include "Runtime/Objects/RemoveComponent.h"

#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/AddComponent.h"
#include "Tests/Runtime/Objects/ComponentStandInWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
class RemoveComponentTest : public ComponentStandInWorldTest
{
};

TEST_F(RemoveComponentTest, DependentsPinTheExactClassTheyRequire)
{
    struct Case
    {
        std::vector<const char*> components; // attached unchecked after the Transform
        int removed;                         // index in the GameObject's list
        const char* message;                 // null when removal is allowed
    };
    const Case cases[] = {
        {{"Rigidbody2D", "HingeJoint2D"}, 1, "Can't remove Rigidbody2D because HingeJoint2D depends on it"},
        {{"Rigidbody2D", "Rigidbody2D", "HingeJoint2D"}, 1, nullptr},
        {{"Rigidbody2D", "HingeJoint2D", "HingeJoint2D"},
         1,
         "Can't remove Rigidbody2D because HingeJoint2D, HingeJoint2D depends on it"},
        {{"AudioSource", "AudioLowPassFilter"}, 1, nullptr},
        {{"Rigidbody2D", "HingeJoint2D"}, 2, nullptr},
        {{"BoxCollider"}, 1, nullptr},
        {{},
         0,
         "Can't destroy Transform component of 'R'. If you want to destroy the game object, please call 'Destroy' on "
         "the game object instead. Destroying the transform component is not allowed."},
        {{"Canvas"}, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("R");
        for (const char* name : c.components)
            ASSERT_NE(CreateAndAttachComponent(gameObject, Type(name), nullptr, nullptr, nullptr), nullptr);
        const Component& removed = gameObject.GetComponentAtIndex(c.removed);
        EngineString error("left over");
        const bool allowed = CanRemoveComponentNoReplacement(removed, &error);
        EXPECT_EQ(allowed, c.message == nullptr) << removed.GetType()->className;
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message);
        EXPECT_EQ(CanRemoveComponent(removed, nullptr, nullptr), allowed);
    }
}

TEST_F(RemoveComponentTest, UnattachedComponentIsRefusedSilently)
{
    Component& loose = NewComponent<Transform>();
    EngineString error("kept");
    EXPECT_FALSE(CanRemoveComponent(loose, nullptr, &error));
    EXPECT_STREQ(error.c_str(), "kept");
    DestroySingleObject(&loose);
}
TEST_F(RemoveComponentTest, HideFlagSixtyFourForbidsScriptDestruction)
{
    struct Case
    {
        uint32_t hideFlags;
        bool allowed;
    };
    const Case cases[] = {{0, true}, {64, false}, {64 | 8, false}, {63, true}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("Guarded");
        gameObject.SetHideFlags(c.hideFlags);
        LogCapture log;
        EXPECT_EQ(CheckDestroyAllowed(&gameObject), c.allowed) << c.hideFlags;
        EXPECT_EQ(log.Contains("Destroying object \"Guarded\" is not allowed at this time."), !c.allowed);
    }
    EXPECT_TRUE(CheckDestroyAllowed(nullptr));
}
} // namespace
} // namespace orvix::test
