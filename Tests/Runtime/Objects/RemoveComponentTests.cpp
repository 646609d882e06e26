#include "Runtime/Objects/RemoveComponent.h"

#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/AddComponent.h"
#include "Tests/Runtime/Objects/ScriptStandInWorld.h"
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

namespace orvix::test
{
namespace
{
class RemoveScriptTest : public ScriptStandInWorldTest
{
};

TEST_F(RemoveScriptTest, ScriptRequirementsPinWhatTheyNeedUnlessMetOtherwise)
{
    FakeClass& collider = scripting->EngineClass("Collider");
    scripting->EngineClass("BoxCollider", &collider);
    scripting->EngineClass("WheelCollider", &collider);
    FakeClass& body = scripting->EngineClass("Rigidbody2D");
    FakeClass& helper = scripting->Class("Helper", nullptr, "Game");
    FakeClass& fastHelper = scripting->Class("FastHelper", &helper, "Game");
    FakeClass& needsBody = scripting->Class("NeedsBody");
    needsBody.required = {nullptr, &body};
    FakeClass& needsCollider = scripting->Class("NeedsCollider");
    needsCollider.required = {&collider};
    FakeClass& needsHelper = scripting->Class("NeedsHelper");
    needsHelper.required = {&helper};
    struct Entry
    {
        const char* engineClass; // null: a script of the class below
        FakeClass* script;
    };
    struct Case
    {
        std::vector<Entry> components; // after the Transform
        int removed;                   // index in the component list
        const char* replacement;       // engine class taking the removed one's place, or null
        const char* message;           // null: allowed
    };
    const Case cases[] = {
        {{{"Rigidbody2D", nullptr}, {nullptr, &needsBody}},
         1,
         nullptr,
         "Can't remove Rigidbody2D because NeedsBody (Script) depends on it"},
        {{{"Rigidbody2D", nullptr}, {"HingeJoint2D", nullptr}, {nullptr, &needsBody}},
         1,
         nullptr,
         "Can't remove Rigidbody2D because HingeJoint2D, NeedsBody (Script) depends on it"},
        {{{nullptr, &needsBody}, {"Rigidbody2D", nullptr}, {"Rigidbody2D", nullptr}}, 2, nullptr, nullptr},
        // A requirement of the base class protects the derived component.
        {{{"BoxCollider", nullptr}, {nullptr, &needsCollider}},
         1,
         nullptr,
         "Can't remove BoxCollider because NeedsCollider (Script) depends on it"},
        {{{"BoxCollider", nullptr}, {"WheelCollider", nullptr}, {nullptr, &needsCollider}}, 1, nullptr, nullptr},
        {{{"BoxCollider", nullptr}, {nullptr, &needsCollider}}, 1, "WheelCollider", nullptr},
        {{{"BoxCollider", nullptr}, {nullptr, &needsCollider}},
         1,
         "Rigidbody2D",
         "Can't remove BoxCollider because NeedsCollider (Script) depends on it"},
        {{{nullptr, &fastHelper}, {nullptr, &needsHelper}},
         1,
         nullptr,
         "Can't remove FastHelper (Script) because NeedsHelper (Script) depends on it"},
        {{{nullptr, &helper}, {nullptr, &fastHelper}, {nullptr, &needsHelper}}, 1, nullptr, nullptr},
        {{{nullptr, &needsHelper}, {nullptr, &needsBody}}, 1, nullptr, nullptr},
        {{{"Rigidbody2D", nullptr}, {nullptr, &needsCollider}}, 1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewBareGameObject("R");
        for (const Entry& entry : c.components)
        {
            if (entry.engineClass != nullptr)
                ASSERT_NE(CreateAndAttachComponent(gameObject, Type(entry.engineClass), nullptr, nullptr, nullptr),
                          nullptr);
            else
                ASSERT_NE(CreateAndAttachComponent(gameObject, StandInMonoBehaviour::GetClassType(),
                                                   FakeScripting::Ref(entry.script), nullptr, nullptr),
                          nullptr);
        }
        const Component& removed = gameObject.GetComponentAtIndex(c.removed);
        const TypeRecord* replacement = c.replacement != nullptr ? Type(c.replacement) : nullptr;
        EngineString error("left over");
        const bool allowed = CanRemoveComponent(removed, replacement, &error);
        EXPECT_EQ(allowed, c.message == nullptr) << ComponentNames(gameObject) << " removing " << c.removed;
        EXPECT_STREQ(error.c_str(), c.message == nullptr ? "" : c.message);
    }
}
} // namespace
} // namespace orvix::test
