#include "Runtime/Objects/Component.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
using ComponentTest = GameObjectWorldTest;

TEST_F(ComponentTest, NameIsTheClassNameUntilAttached)
{
    ProbeComponent& probe = NewComponent<ProbeComponent>();
    EXPECT_STREQ(probe.GetName(), "ProbeComponent");
    probe.SetName("Ignored");
    EXPECT_STREQ(probe.GetName(), "ProbeComponent");

    GameObject& gameObject = NewGameObject("Owner");
    gameObject.AppendComponent(probe);
    EXPECT_STREQ(probe.GetName(), "Owner");
    probe.SetName("Renamed");
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
}

TEST_F(ComponentTest, SetEnabledOnAPlainComponentWarnsAndChangesNothing)
{
    struct Case
    {
        bool value;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        MeshFilterProbe& filter = NewComponent<MeshFilterProbe>();
        EngineMessageCapture capture;
        filter.SetEnabled(c.value);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.CountStartingWith("Component of class 'MeshFilter' does not support SetEnabled calls. Do "
                                            "not call SetEnabled on this class."),
                  1);
        EXPECT_EQ(capture.Messages()[0].mode, kLogModeScriptWarning);
        EXPECT_EQ(capture.Messages()[0].instanceID, 0);
        EXPECT_TRUE(filter.GetEnabled());
        EXPECT_FALSE(filter.SupportsEnabled());
    }
}

TEST_F(ComponentTest, CheckConsistencyAppendsAnUnlistedComponentOnce)
{
    struct Case
    {
        bool listed;
        bool active;
        int messages;
        int32_t awakeMode;
    };
    const Case cases[] = {{true, false, 0, -1}, {false, false, 1, 0}, {false, true, 1, 8}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewGameObject("Owner", c.active);
        Add<MeshFilterProbe>(gameObject);
        ProbeComponent& probe = NewComponent<ProbeComponent>();
        if (c.listed)
            gameObject.AppendComponent(probe);
        else
            probe.SetGameObjectInternal(&gameObject);
        probe.awakeModes.clear();

        EngineMessageCapture capture;
        probe.CheckConsistency();
        probe.CheckConsistency();
        EXPECT_EQ(capture.CountStartingWith(
                      "CheckConsistency: GameObject does not reference component ProbeComponent. Fixing."),
                  c.messages);
        if (c.messages != 0)
        {
            EXPECT_EQ(capture.Messages()[0].instanceID, gameObject.GetInstanceID());
            ASSERT_EQ(probe.awakeModes.size(), 1u);
            EXPECT_EQ(probe.awakeModes[0], c.awakeMode);
        }
        ASSERT_EQ(gameObject.GetComponentCount(), 2);
        EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), &probe) << "appended last";
    }
}

TEST_F(ComponentTest, CheckConsistencyOfAnUnattachedComponentDoesNothing)
{
    ProbeComponent& probe = NewComponent<ProbeComponent>();
    EngineMessageCapture capture;
    probe.CheckConsistency();
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(probe.GetGameObjectPtr(), nullptr);
}

TEST_F(ComponentTest, SendMessageForwardsToTheGameObject)
{
    GameObject& gameObject = NewGameObject("Owner");
    ProbeComponent& sender = Add<ProbeComponent>(gameObject, "sender");
    Add<ProbeComponent>(gameObject, "sibling");
    EventLog().clear();
    MessageData data;
    sender.SendMessage(kLayersChangedMessage, data);
    const std::vector<std::string> expected = {"sender:OnLayersChanged", "sibling:OnLayersChanged"};
    EXPECT_EQ(EventLog(), expected);

    ProbeComponent& lone = NewComponent<ProbeComponent>("lone");
    EventLog().clear();
    EngineMessageCapture capture;
    lone.SendMessage(kLayersChangedMessage, data);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(ComponentTest, DetachFromGameObjectTakesOutThePairSilently)
{
    GameObject& gameObject = NewGameObject("Owner");
    ProbeComponent& first = Add<ProbeComponent>(gameObject, "first");
    ProbeComponent& second = Add<ProbeComponent>(gameObject, "second");
    first.interestMask = 4;
    gameObject.UpdateSupportedMessages();
    EventLog().clear();
    first.DetachFromGameObject();
    EXPECT_EQ(first.GetGameObjectPtr(), nullptr);
    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), &second);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(gameObject.GetSupportedMessages(), 4u) << "the mask is not recomputed";
}

TEST_F(ComponentTest, ReachabilityMarksTheGameObject)
{
    GameObject& gameObject = NewGameObject("Owner");
    ProbeComponent& probe = Add<ProbeComponent>(gameObject);
    ProbeComponent& lone = NewComponent<ProbeComponent>();
    std::vector<InstanceID> marked;
    auto mark = [](void* user, InstanceID id) { static_cast<std::vector<InstanceID>*>(user)->push_back(id); };
    probe.MarkGameObjectReachable(mark, &marked);
    lone.MarkGameObjectReachable(mark, &marked);
    gameObject.MarkComponentsReachable(mark, &marked);
    const std::vector<InstanceID> expected = {gameObject.GetInstanceID(), 0, probe.GetInstanceID()};
    EXPECT_EQ(marked, expected);
}
} // namespace
} // namespace orvix::test
