#include "Runtime/Objects/GameObject.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/MessageHandlerRegistry.h"

#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
class GameObjectTest : public GameObjectWorldTest
{
protected:
    static int CountLog(const std::string& entry)
    {
        int count = 0;
        for (const std::string& logged : EventLog())
            count += logged == entry ? 1 : 0;
        return count;
    }
    static bool InList(const GameObjectListLink& head, const GameObject& gameObject)
    {
        for (const GameObjectListLink* link = head.next; link != &head; link = link->next)
        {
            if (static_cast<const ActiveGameObjectNode*>(link)->owner == &gameObject)
                return true;
        }
        return false;
    }
};

TEST_F(GameObjectTest, NewGameObjectHasTheDefaults)
{
    GameObject& gameObject = NewGameObject("Fresh");
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    EXPECT_EQ(gameObject.GetTag(), 0);
    EXPECT_EQ(gameObject.GetComponentCount(), 0);
    EXPECT_FALSE(gameObject.IsSelfActive());
    EXPECT_EQ(gameObject.GetActiveCached(), 255);
    EXPECT_EQ(gameObject.GetCullSceneMask(), uint64_t(1) << 63);
    EXPECT_EQ(gameObject.GetActivationState(), 0u);
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
    EXPECT_FALSE(gameObject.GetActiveNode().IsLinked());
    EXPECT_EQ(gameObject.GetActiveNode().owner, &gameObject);
    EXPECT_EQ(gameObject.GetComponentIndex(nullptr), -1);
    EXPECT_EQ(gameObject.GetSceneHandle(), -1);
}

TEST_F(GameObjectTest, SetLayerStoresInRangeAndRefusesTheRest)
{
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        int messages;
        int errors;
    };
    const Case cases[] = {{31, 31, 1, 0}, {0, 0, 1, 0}, {32, 7, 0, 1}, {0xFFFFFFFFu, 7, 0, 1}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewGameObject("Layered");
        Add<ProbeComponent>(gameObject, "p");
        gameObject.SetLayer(7);
        EventLog().clear();
        EngineMessageCapture capture;
        gameObject.SetLayer(c.layer);
        EXPECT_EQ(gameObject.GetLayer(), c.expected) << c.layer;
        EXPECT_EQ(CountLog("p:OnLayersChanged"), c.messages) << c.layer;
        EXPECT_EQ(capture.CountStartingWith(
                      "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
                  c.errors)
            << c.layer;
        if (c.errors != 0)
        {
            EXPECT_EQ(capture.Messages().back().instanceID, 0);
        }
    }
}

TEST_F(GameObjectTest, SetTagMovesAnActiveGameObjectBetweenTheLists)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    ASSERT_NE(lists, nullptr);
    GameObject& other = NewGameObject("Other", true);
    GameObject& gameObject = NewGameObject("Tagged", true);
    Add<ProbeComponent>(gameObject, "p");
    ASSERT_TRUE(gameObject.IsActive());
    EXPECT_TRUE(InList(lists->untagged, gameObject));
    EXPECT_EQ(lists->untagged.next, &gameObject.GetActiveNode());

    EventLog().clear();
    gameObject.SetTag(5);
    EXPECT_EQ(lists->tagged.next, &gameObject.GetActiveNode());
    EXPECT_FALSE(InList(lists->untagged, gameObject));
    EXPECT_EQ(CountLog("p:OnLayersChanged"), 1);

    other.SetTag(3);
    EXPECT_EQ(lists->tagged.next, &other.GetActiveNode()) << "joins at the front";
    gameObject.SetTag(0);
    EXPECT_EQ(lists->untagged.next, &gameObject.GetActiveNode());
    EXPECT_FALSE(InList(lists->tagged, gameObject));
    EXPECT_TRUE(InList(lists->tagged, other));

    // The same tag again still relinks at the front and sends the message.
    GameObject& third = NewGameObject("Third", true);
    EXPECT_EQ(lists->untagged.next, &third.GetActiveNode());
    EventLog().clear();
    gameObject.SetTag(0);
    EXPECT_EQ(lists->untagged.next, &gameObject.GetActiveNode());
    EXPECT_EQ(CountLog("p:OnLayersChanged"), 1);
}

TEST_F(GameObjectTest, SetTagOnAnInactiveGameObjectOnlyStoresIt)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    GameObject& gameObject = NewGameObject("Idle");
    Add<ProbeComponent>(gameObject, "p");
    EventLog().clear();
    gameObject.SetTag(4);
    EXPECT_EQ(gameObject.GetTag(), 4);
    EXPECT_FALSE(gameObject.GetActiveNode().IsLinked());
    EXPECT_EQ(lists->tagged.next, &lists->tagged);
    EXPECT_EQ(CountLog("p:OnLayersChanged"), 1);
}

TEST_F(GameObjectTest, QueryByTypeTakesTheFirstInRange)
{
    GameObject& gameObject = NewGameObject("Queried");
    MeshFilterProbe& filter = Add<MeshFilterProbe>(gameObject);
    DerivedProbe& derived = Add<DerivedProbe>(gameObject, "derived");
    ProbeComponent& probe = Add<ProbeComponent>(gameObject, "plain");

    struct Case
    {
        const TypeRecord* type;
        Component* byType;
        Component* exact;
    };
    const Case cases[] = {
        {Component::GetClassType(), &filter, nullptr},      {ProbeComponent::GetClassType(), &derived, &probe},
        {DerivedProbe::GetClassType(), &derived, &derived}, {MeshFilterProbe::GetClassType(), &filter, &filter},
        {ProbeBehaviour::GetClassType(), nullptr, nullptr}, {GameObject::GetClassType(), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(gameObject.QueryComponentByType(c.type), c.byType) << c.type->className;
        EXPECT_EQ(gameObject.QueryComponentOfExactClass(c.type), c.exact) << c.type->className;
    }
    EXPECT_EQ(gameObject.GetComponentIndex(&probe), 2);
    ProbeComponent& stranger = NewComponent<ProbeComponent>();
    EXPECT_EQ(gameObject.GetComponentIndex(&stranger), -1);
}

TEST_F(GameObjectTest, RemoveComponentAtIndexDetachesWithoutTellingTheRemovedOne)
{
    GameObject& gameObject = NewGameObject("Holder");
    ProbeComponent& kept = Add<ProbeComponent>(gameObject, "kept");
    ProbeComponent& removed = Add<ProbeComponent>(gameObject, "removed");
    ProbeComponent& last = Add<ProbeComponent>(gameObject, "last");
    kept.interestMask = 0x1;
    removed.interestMask = 0x6;
    gameObject.UpdateSupportedMessages();
    ASSERT_EQ(gameObject.GetSupportedMessages(), 0x7u);

    EventLog().clear();
    gameObject.RemoveComponentAtIndex(1);
    EXPECT_EQ(removed.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(1), &last);
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0x1u);
    EXPECT_EQ(CountLog("kept:OnDidRemoveComponent(removed)"), 1);
    EXPECT_EQ(CountLog("last:OnDidRemoveComponent(removed)"), 1);
    EXPECT_EQ(CountLog("removed:OnDidRemoveComponent(removed)"), 0);
    EXPECT_TRUE(GetObjectRegistry()->Contains(removed.GetInstanceID())) << "the component itself is not destroyed";
}

TEST_F(GameObjectTest, AppendComponentAwakesByActiveState)
{
    struct Case
    {
        bool active;
        int32_t mode;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 8}})
    {
        GameObject& gameObject = NewGameObject("Target", c.active);
        gameObject.SetHideFlags(5);
        ProbeComponent& probe = NewComponent<ProbeComponent>();
        gameObject.AppendComponent(probe);
        ASSERT_EQ(probe.awakeModes.size(), 1u);
        EXPECT_EQ(probe.awakeModes[0], c.mode);
        EXPECT_EQ(probe.GetGameObjectPtr(), &gameObject);
        EXPECT_EQ(probe.GetHideFlags(), 5u);
    }
}

TEST_F(GameObjectTest, InsertAtFrontAndSwapKeepThePairsConsistent)
{
    GameObject& gameObject = NewGameObject("Ordered");
    ProbeComponent& a = Add<ProbeComponent>(gameObject, "a");
    ProbeComponent& b = Add<ProbeComponent>(gameObject, "b");
    ProbeComponent& front = NewComponent<ProbeComponent>("front");
    gameObject.InsertComponentAtFront(front);
    ASSERT_EQ(gameObject.GetComponentCount(), 3);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(0), &front);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(1), &a);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(2), &b);
    gameObject.SwapComponents(0, 2);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(0), &b);
    EXPECT_EQ(&gameObject.GetComponentAtIndex(2), &front);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(i),
                  static_cast<int32_t>(ProbeComponent::GetClassType()->typeIndex));
}

TEST_F(GameObjectTest, SupportedMessagesTellComponentsOnlyOnChange)
{
    GameObject& gameObject = NewGameObject("Interested");
    ProbeComponent& a = Add<ProbeComponent>(gameObject, "a");
    a.interestMask = 0x10;
    EventLog().clear();
    gameObject.UpdateSupportedMessages();
    EXPECT_EQ(CountLog("a:interest16"), 1);
    EventLog().clear();
    gameObject.UpdateSupportedMessages();
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(GameObjectTest, ResetKeepsNameComponentsAndActiveFlag)
{
    GameObject& gameObject = NewGameObject("Kept", true);
    Add<ProbeComponent>(gameObject);
    gameObject.SetLayer(9);
    gameObject.SetTag(2);
    gameObject.SetCullSceneMaskRecursively(3);
    gameObject.Reset();
    EXPECT_EQ(gameObject.GetLayer(), 0u);
    EXPECT_EQ(gameObject.GetTag(), 0);
    EXPECT_EQ(gameObject.GetCullSceneMask(), uint64_t(1) << 63);
    EXPECT_STREQ(gameObject.GetName(), "Kept");
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_TRUE(gameObject.IsSelfActive());
}

TEST_F(GameObjectTest, SendMessageReachesOnlyComponentsWhoseClassHandlesIt)
{
    GameObject& gameObject = NewGameObject("Sender");
    Add<ProbeComponent>(gameObject, "first");
    Add<MeshFilterProbe>(gameObject);
    Add<DerivedProbe>(gameObject, "derived");
    EventLog().clear();
    MessageData data;
    gameObject.SendMessage(kCullSceneChangedMessage, data);
    const std::vector<std::string> expected = {"first:OnCullSceneChanged", "derived:OnCullSceneChanged"};
    EXPECT_EQ(EventLog(), expected);
    EXPECT_TRUE(gameObject.AnyComponentAcceptsMessage(kCullSceneChangedMessage));

    GameObject& plain = NewGameObject("Plain");
    Add<MeshFilterProbe>(plain);
    EventLog().clear();
    plain.SendMessage(kCullSceneChangedMessage, data);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_FALSE(plain.AnyComponentAcceptsMessage(kCullSceneChangedMessage));
}

TEST_F(GameObjectTest, SendMessageWhileRestrictedWarnsAndStillDelivers)
{
    GameObject& gameObject = NewGameObject("Restricted");
    Add<ProbeComponent>(gameObject, "p");
    const uint32_t previous = SetObjectOperationRestrictions(kObjectRestrictionSendMessageFlagged);
    EventLog().clear();
    EngineMessageCapture capture;
    MessageData data;
    gameObject.SendMessage(kLayersChangedMessage, data);
    SetObjectOperationRestrictions(previous);
    EXPECT_EQ(capture.CountStartingWith("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"),
              1);
    EXPECT_EQ(CountLog("p:OnLayersChanged"), 1);
}

TEST_F(GameObjectTest, SendMessageToObjectTestsTheClassBit)
{
    ProbeComponent& probe = NewComponent<ProbeComponent>("lone");
    MeshFilterProbe& filter = NewComponent<MeshFilterProbe>();
    EventLog().clear();
    MessageData data;
    SendMessageToObject(probe, kLayersChangedMessage, data);
    SendMessageToObject(filter, kLayersChangedMessage, data);
    const std::vector<std::string> expected = {"lone:OnLayersChanged"};
    EXPECT_EQ(EventLog(), expected);
}

TEST_F(GameObjectTest, CopyBasicStateSharesTheNameAndForgetsTheCache)
{
    GameObject& source = NewGameObject("Source", true);
    source.SetLayer(4);
    source.SetTag(6);
    GameObject& target = NewGameObject("Target", false);
    ASSERT_FALSE(target.IsActive());
    source.CopyBasicState(target);
    EXPECT_EQ(target.GetLayer(), 4u);
    EXPECT_EQ(target.GetTag(), 6);
    EXPECT_TRUE(target.IsSelfActive());
    EXPECT_EQ(target.GetActiveCached(), 255);
    EXPECT_EQ(target.GetName(), source.GetName()) << "the text is shared";
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
    GameObject& gameObject = NewGameObject("Hidden");
    ProbeComponent& a = Add<ProbeComponent>(gameObject);
    MeshFilterProbe& b = Add<MeshFilterProbe>(gameObject);
    gameObject.SetHideFlags(0x3D);
    EXPECT_EQ(gameObject.GetHideFlags(), 0x3Du);
    EXPECT_EQ(a.GetHideFlags(), 0x3Du);
    EXPECT_EQ(b.GetHideFlags(), 0x3Du);
}
} // namespace
} // namespace orvix::test
