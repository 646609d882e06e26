#include <gtest/gtest.h>

#include "Runtime/Mono/ObjectAwakeQueue.h"
#include "Runtime/Objects/GameObject.h"
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
class GameObjectActivationTest : public GameObjectWorldTest
{
protected:
    // The probes' entries only, in order.
    static std::vector<std::string> ProbeEvents(const std::string& suffix)
    {
        std::vector<std::string> events;
        for (const std::string& entry : EventLog())
        {
            if (entry.size() >= suffix.size() &&
                entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                events.push_back(entry);
        }
        return events;
    }
};

using Events = std::vector<std::string>;

TEST_F(GameObjectActivationTest, ChildUnderAnInactiveParentWaitsForTheParent)
{
    GameObject& parent = NewNode("parent", nullptr, false);
    GameObject& child = NewNode("child", &parent, false);
    EventLog().clear();
    child.SetActive(true);
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(ProbeEvents(":awake8").empty());

    parent.SetActive(true);
    EXPECT_TRUE(child.IsActive());
    EXPECT_TRUE(parent.IsActive());
    EXPECT_EQ(ProbeEvents(":awake8"), (Events{"child:awake8", "parent:awake8"}));
    EXPECT_TRUE(child.GetActiveNode().IsLinked());
    EXPECT_TRUE(parent.GetActiveNode().IsLinked());
}

TEST_F(GameObjectActivationTest, DeactivationReachesTheChildFirstAndUnlinksBoth)
{
    GameObject& parent = NewNode("parent", nullptr, true);
    GameObject& child = NewNode("child", &parent, true);
    ASSERT_TRUE(child.IsActive());
    EventLog().clear();
    parent.SetActive(false);
    EXPECT_EQ(ProbeEvents(":deactivate0"), (Events{"child:deactivate0", "parent:deactivate0"}));
    EXPECT_FALSE(child.GetActiveNode().IsLinked());
    EXPECT_FALSE(parent.GetActiveNode().IsLinked());
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());

    EventLog().clear();
    parent.SetActive(false);
    EXPECT_TRUE(EventLog().empty()) << "a second SetActive(false) runs no pass";
}

TEST_F(GameObjectActivationTest, DeactivateCarriesItsModeToEveryComponent)
{
    GameObject& parent = NewNode("parent", nullptr, true);
    NewNode("child", &parent, true);
    EventLog().clear();
    parent.Deactivate(3);
    EXPECT_EQ(ProbeEvents(":deactivate3"), (Events{"child:deactivate3", "parent:deactivate3"}));
    EXPECT_FALSE(parent.IsSelfActive());
}

TEST_F(GameObjectActivationTest, ReentrantPassIsRefusedOnce)
{
    GameObject& gameObject = NewNode("node", nullptr, true);
    auto* probe = gameObject.QueryComponent<ProbeComponent>();
    int calls = 0;
    probe->onDeactivate = [&gameObject, &calls](ProbeComponent&) {
        ++calls;
        gameObject.SetActive(true);
    };
    EngineMessageCapture capture;
    gameObject.SetActive(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.CountStartingWith("GameObject is already being activated or deactivated."), 1);
    EXPECT_EQ(capture.Messages()[0].instanceID, gameObject.GetInstanceID());
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_EQ(gameObject.GetActivationState(), 0u);
}

TEST_F(GameObjectActivationTest, DyingGameObjectStaysDeadThroughLaterPasses)
{
    GameObject& gameObject = NewNode("node", nullptr, true);
    gameObject.Deactivate(0);
    gameObject.MarkBeingDestroyed();
    // A pass from an ancestor or a re-parenting must keep the mark.
    gameObject.RefreshActivation();
    gameObject.SetActiveRecursively(false);
    EXPECT_TRUE(gameObject.IsBeingDestroyed());

    EventLog().clear();
    EngineMessageCapture capture;
    gameObject.SetActive(true);
    EXPECT_EQ(capture.CountStartingWith("GameObjects can not be made active when they are being destroyed."), 1);
    EXPECT_EQ(capture.Messages()[0].instanceID, gameObject.GetInstanceID());
    EXPECT_FALSE(gameObject.IsSelfActive());
    EXPECT_TRUE(ProbeEvents(":awake8").empty());
    gameObject.UpdateSupportedMessages();
    EXPECT_EQ(gameObject.GetSupportedMessages(), 0u);
}

TEST_F(GameObjectActivationTest, AwakeAfterLoadModeThreeRecomputesAStaleCache)
{
    struct Case
    {
        int32_t mode;
        bool activeAfter;
    };
    for (const Case c : {Case{3, false}, Case{0, true}})
    {
        GameObject& parent = NewNode("parent", nullptr, false);
        GameObject& child = NewNode("child", nullptr, true);
        ASSERT_EQ(child.GetActiveCached(), 1);
        // Linked under the inactive parent behind the pass's back.
        TransformOf(child).SetParentInternal(&TransformOf(parent));
        child.AwakeAfterLoad(c.mode);
        EXPECT_EQ(child.IsActive(), c.activeAfter) << c.mode;
        EXPECT_EQ(child.GetActiveNode().IsLinked(), c.activeAfter) << c.mode;
        TransformOf(child).SetParentInternal(nullptr);
    }
}

TEST_F(GameObjectActivationTest, PersistentGameObjectIsNeverActiveInTheHierarchy)
{
    GameObject& parent = NewNode("parent", nullptr, true);
    GameObject& child = NewNode("child", &parent, false);
    child.SetIsPersistent(true);
    child.SetActive(true);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(child.IsActiveIgnoringPersistence());
    parent.SetActive(false);
    EXPECT_FALSE(child.IsActiveIgnoringPersistence());
    child.SetIsPersistent(false);
}

TEST_F(GameObjectActivationTest, RefreshActivationWaitsForAFirstQuestion)
{
    GameObject& gameObject = NewGameObject("fresh");
    Add<ProbeComponent>(gameObject, "fresh");
    // Copying takes the flag and leaves the cache uncomputed.
    NewGameObject("source", true).CopyBasicState(gameObject);
    EventLog().clear();
    gameObject.RefreshActivation();
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(gameObject.GetActiveCached(), 255);
}

TEST_F(GameObjectActivationTest, PassOverAnUncomputedCacheCountsAsAChange)
{
    struct Case
    {
        bool selfActive;
        const char* expected;
    };
    for (const Case c : {Case{true, "fresh:awake8"}, Case{false, "fresh:deactivate0"}})
    {
        GameObject& gameObject = NewGameObject("fresh");
        Add<ProbeComponent>(gameObject, "fresh");
        NewGameObject("source", c.selfActive).CopyBasicState(gameObject);
        ASSERT_EQ(gameObject.GetActiveCached(), 255);
        EventLog().clear();
        gameObject.UpdateActivation(0);
        EXPECT_EQ(EventLog(), (Events{c.expected}));
    }
}

TEST_F(GameObjectActivationTest, SetActiveRecursivelySetsEveryFlagThenRunsOnePass)
{
    GameObject& root = NewNode("root", nullptr, false);
    GameObject& a = NewNode("a", &root, false);
    GameObject& b = NewNode("b", &a, false);
    EventLog().clear();
    root.SetActiveRecursively(true);
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(ProbeEvents(":awake8"), (Events{"b:awake8", "a:awake8", "root:awake8"}));
}

TEST_F(GameObjectActivationTest, CullSceneMaskReachesTheChildrenBeforeTheRoot)
{
    GameObject& root = NewNode("root", nullptr, true);
    GameObject& left = NewNode("left", &root, true);
    GameObject& right = NewNode("right", &root, true);
    EventLog().clear();
    root.SetCullSceneMaskRecursively(0x5);
    EXPECT_EQ(ProbeEvents(":OnCullSceneChanged"),
              (Events{"left:OnCullSceneChanged", "right:OnCullSceneChanged", "root:OnCullSceneChanged"}));
    EXPECT_EQ(left.GetCullSceneMask(), 0x5u);
    EXPECT_EQ(right.GetCullSceneMask(), 0x5u);
}

TEST_F(GameObjectActivationTest, AwakeQueueOrdersBucketsAndSkipsDestroyedObjects)
{
    GameObject& gameObject = NewGameObject("queued");
    ProbeComponent& first = NewComponent<ProbeComponent>("first");
    ProbeComponent& gone = NewComponent<ProbeComponent>("gone");
    Transform& transform = NewComponent<Transform>();
    EXPECT_EQ(ObjectAwakeQueue::BucketOf(gameObject), kAwakeBucketGameObject);
    EXPECT_EQ(ObjectAwakeQueue::BucketOf(transform), kAwakeBucketTransform);
    EXPECT_EQ(ObjectAwakeQueue::BucketOf(first), kAwakeBucketOtherComponent);

    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(first);
    queue.Add(gone);
    queue.Add(gameObject);
    EXPECT_EQ(queue.GetCount(), 3u);
    first.onDeactivate = nullptr;
    DestroySingleObject(&gone);
    EventLog().clear();
    queue.AwakeAll(8, false);
    EXPECT_EQ(EventLog(), (Events{"first:awake8"}));
    DestroySingleObject(&transform);
}
} // namespace
} // namespace orvix::test
