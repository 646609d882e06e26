#include "Runtime/Objects/BehaviourUpdateList.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
namespace
{
class BehaviourUpdateListTest : public GameObjectWorldTest
{
protected:
    void SetUp() override
    {
        GameObjectWorldTest::SetUp();
        m_Holder = &NewGameObject("Holder", true);
    }

    // Registered at once: the holder is active and behaviours start enabled.
    ProbeBehaviour& Registered(const char* tag, int32_t order = 0)
    {
        ProbeBehaviour& behaviour = NewComponent<ProbeBehaviour>(tag);
        behaviour.executionOrder = order;
        m_Holder->AppendComponent(behaviour);
        return behaviour;
    }

    static std::vector<std::string> Pass()
    {
        EventLog().clear();
        GetUpdateBehaviourUpdateList().Update();
        return EventLog();
    }

    GameObject* m_Holder = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(BehaviourUpdateListTest, LowerExecutionOrderRunsFirst)
{
    Registered("zero", 0);
    Registered("minus", -1);
    Registered("late", 100);
    Registered("zero2", 0);
    EXPECT_EQ(Pass(), (Calls{"minus", "zero", "zero2", "late"}));
    EXPECT_EQ(Pass(), (Calls{"minus", "zero", "zero2", "late"}));
}

TEST_F(BehaviourUpdateListTest, ReenablingItselfMovesABehaviourToTheEnd)
{
    Registered("A");
    ProbeBehaviour& b = Registered("B");
    Registered("C");
    ASSERT_EQ(Pass(), (Calls{"A", "B", "C"}));
    b.onUpdate = [](ProbeBehaviour& self) {
        self.SetEnabled(false);
        self.SetEnabled(true);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{"A", "B", "C"}));
    EXPECT_EQ(Pass(), (Calls{"A", "C", "B"}));
}

TEST_F(BehaviourUpdateListTest, BehaviourEnabledDuringAPassRunsFromTheNextOne)
{
    struct Case
    {
        int32_t order;
    };
    for (const Case c : {Case{-5}, Case{0}, Case{50}})
    {
        ProbeBehaviour& waiting = NewComponent<ProbeBehaviour>("waiting");
        waiting.executionOrder = c.order;
        waiting.SetEnabled(false);
        m_Holder->AppendComponent(waiting);
        ASSERT_FALSE(waiting.IsRegisteredWithUpdateManager());
        ProbeBehaviour& enabler = Registered("enabler");
        enabler.onUpdate = [&waiting](ProbeBehaviour& self) {
            waiting.SetEnabled(true);
            self.onUpdate = nullptr;
        };
        EXPECT_EQ(Pass(), (Calls{"enabler"})) << c.order;
        const Calls next = c.order < 0 ? Calls{"waiting", "enabler"} : Calls{"enabler", "waiting"};
        EXPECT_EQ(Pass(), next) << c.order;
        waiting.SetEnabled(false);
        enabler.SetEnabled(false);
    }
}

TEST_F(BehaviourUpdateListTest, FollowerDisabledByItsPredecessorIsSkipped)
{
    ProbeBehaviour& first = Registered("first");
    ProbeBehaviour& second = Registered("second");
    Registered("third");
    first.onUpdate = [&second](ProbeBehaviour&) { second.SetEnabled(false); };
    EXPECT_EQ(Pass(), (Calls{"first", "third"}));
    EXPECT_FALSE(second.IsRegisteredWithUpdateManager());
    EXPECT_FALSE(second.GetEnabled());
}

TEST_F(BehaviourUpdateListTest, CalleeMayDestroyItselfOrAnother)
{
    ProbeBehaviour& first = Registered("first");
    ProbeBehaviour& victim = Registered("victim");
    ProbeBehaviour& suicidal = Registered("suicidal");
    Registered("last");
    first.onUpdate = [&victim](ProbeBehaviour& self) {
        victim.DetachFromGameObject();
        DestroySingleObject(&victim);
        self.onUpdate = nullptr;
    };
    suicidal.onUpdate = [](ProbeBehaviour& self) {
        self.DetachFromGameObject();
        DestroySingleObject(&self);
    };
    EXPECT_EQ(Pass(), (Calls{"first", "suicidal", "last"}));
    EXPECT_EQ(Pass(), (Calls{"first", "last"}));
}

TEST_F(BehaviourUpdateListTest, RegisteringAgainDuringAPassSkipsTheRestOfIt)
{
    ProbeBehaviour& first = Registered("first");
    ProbeBehaviour& second = Registered("second");
    first.onUpdate = [&second](ProbeBehaviour& self) {
        second.SetEnabled(false);
        second.SetEnabled(true);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{"first"}));
    EXPECT_EQ(Pass(), (Calls{"first", "second"}));
}

TEST_F(BehaviourUpdateListTest, AddingANewOrderDuringAPassIsSafe)
{
    ProbeBehaviour& first = Registered("first", 10);
    Registered("second", 20);
    ProbeBehaviour* added = nullptr;
    first.onUpdate = [this, &added](ProbeBehaviour& self) {
        added = &Registered("added", 15);
        Registered("earlier", -3);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{"first", "second"}));
    EXPECT_EQ(Pass(), (Calls{"earlier", "first", "added", "second"}));
    EXPECT_EQ(GetUpdateBehaviourUpdateList().GetBucketCount(), 4u);
}

TEST_F(BehaviourUpdateListTest, NodesMoveBetweenListsAndUnlinkWhenTheListGoes)
{
    struct Case
    {
        int moves;
    };
    for (const Case c : {Case{0}, Case{1}, Case{3}})
    {
        auto* list = new BehaviourUpdateList(BehaviourUpdateList::kUpdatePass);
        BehaviourListNode node(nullptr);
        BehaviourListNode other(nullptr);
        for (int i = 0; i <= c.moves; ++i)
            list->AddBehaviour(node, i);
        list->AddBehaviour(other, 0);
        EXPECT_TRUE(node.IsInList());
        delete list;
        EXPECT_FALSE(node.IsInList()) << c.moves;
        EXPECT_FALSE(other.IsInList()) << c.moves;
        // Would write through the freed heads if the list had left them linked.
        node.RemoveFromList();
        other.RemoveFromList();
    }
}

TEST_F(BehaviourUpdateListTest, RemoveFromListOnAnUnlinkedNodeDoesNothing)
{
    BehaviourListNode node(nullptr);
    node.RemoveFromList();
    EXPECT_FALSE(node.IsInList());
}
} // namespace
} // namespace orvix::test
