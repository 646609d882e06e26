#include "Runtime/Objects/Behaviour.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
namespace
{
using BehaviourTest = GameObjectWorldTest;

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActive)
{
    struct Case
    {
        bool active;
        bool enabled;
        bool registered;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewGameObject("Holder", c.active);
        ProbeBehaviour& behaviour = NewComponent<ProbeBehaviour>();
        behaviour.SetEnabled(c.enabled);
        gameObject.AppendComponent(behaviour);
        EXPECT_EQ(behaviour.IsRegisteredWithUpdateManager(), c.registered) << c.active << c.enabled;
        EXPECT_EQ(behaviour.updateNode.IsInList(), c.registered);
        EXPECT_EQ(behaviour.registerCalls, c.registered ? 1 : 0);
    }
}

TEST_F(BehaviourTest, SetEnabledTwiceRegistersOnce)
{
    GameObject& gameObject = NewGameObject("Holder", true);
    ProbeBehaviour& behaviour = NewComponent<ProbeBehaviour>();
    behaviour.SetEnabled(false);
    gameObject.AppendComponent(behaviour);
    behaviour.SetEnabled(true);
    behaviour.SetEnabled(true);
    EXPECT_EQ(behaviour.registerCalls, 1);
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(false);
    EXPECT_EQ(behaviour.unregisterCalls, 1);
}

TEST_F(BehaviourTest, UnattachedBehaviourStoresTheValueOnly)
{
    ProbeBehaviour& behaviour = NewComponent<ProbeBehaviour>();
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsRegisteredWithUpdateManager());
    EXPECT_EQ(behaviour.registerCalls, 0);
    EXPECT_TRUE(behaviour.SupportsEnabled());
}

TEST_F(BehaviourTest, ActivationRegistersAndDeactivationUnregisters)
{
    GameObject& gameObject = NewGameObject("Holder", false);
    ProbeBehaviour& behaviour = Add<ProbeBehaviour>(gameObject);
    behaviour.SetEnabled(true);
    EXPECT_FALSE(behaviour.IsRegisteredWithUpdateManager());
    gameObject.Activate();
    EXPECT_TRUE(behaviour.IsRegisteredWithUpdateManager());
    gameObject.SetActive(false);
    EXPECT_FALSE(behaviour.IsRegisteredWithUpdateManager());
    EXPECT_TRUE(behaviour.GetEnabled()) << "deactivation keeps the switch";
    EXPECT_EQ(behaviour.registerCalls, 1);
    EXPECT_EQ(behaviour.unregisterCalls, 1);
}

TEST_F(BehaviourTest, SwapComponentsReregistersEnabledBehavioursInTheNewOrder)
{
    GameObject& gameObject = NewGameObject("Holder", true);
    Add<ProbeBehaviour>(gameObject, "first");
    Add<ProbeBehaviour>(gameObject, "second");
    gameObject.SwapComponents(0, 1);
    EventLog().clear();
    GetUpdateBehaviourUpdateList().Update();
    const std::vector<std::string> expected = {"second", "first"};
    EXPECT_EQ(EventLog(), expected);
}

TEST_F(BehaviourTest, TheThreeListsExistBetweenClassInitialisationAndCleanup)
{
    EXPECT_TRUE(BehaviourUpdateListsExist());
    EXPECT_NE(&GetUpdateBehaviourUpdateList(), &GetFixedUpdateBehaviourUpdateList());
    EXPECT_NE(&GetFixedUpdateBehaviourUpdateList(), &GetLateUpdateBehaviourUpdateList());
    GetTypeRegistry()->CallCleanupCallbacks();
    EXPECT_FALSE(BehaviourUpdateListsExist());
    EXPECT_EQ(GetActiveGameObjectLists(), nullptr);
    GetTypeRegistry()->CallInitializeCallbacks();
    EXPECT_TRUE(BehaviourUpdateListsExist());
}
} // namespace
} // namespace orvix::test
