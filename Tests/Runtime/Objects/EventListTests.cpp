#include "Runtime/Objects/EventList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
// Each listener's user data is one of these; what it does when called is
// the behaviour under test.
struct Listener
{
    const char* name;
    enum Action
    {
        kNothing,
        kRemoveSelf,
        kRemoveOther,
        kAddOther
    } action = kNothing;
    Listener* other = nullptr;
};

std::vector<std::string> g_Called;
void Callback(void* userData, Object* sender, int32_t kind);
void OtherCallback(void*, Object*, int32_t) {}

void Callback(void* userData, Object* sender, int32_t kind)
{
    auto* listener = static_cast<Listener*>(userData);
    g_Called.push_back(std::string(listener->name) + ":" + std::to_string(kind));
    switch (listener->action)
    {
    case Listener::kRemoveSelf:
        EventList::RemoveListener(sender, &Callback, listener);
        break;
    case Listener::kRemoveOther:
        EventList::RemoveListener(sender, &Callback, listener->other);
        break;
    case Listener::kAddOther:
        EventList::AddListener(sender, &Callback, listener->other);
        listener->action = Listener::kNothing;
        break;
    case Listener::kNothing:
        break;
    }
}

class EventListTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        g_Called.clear();
        m_NodesBefore = GetEventManager().GetNodesInUse();
    }
    // Every block taken since SetUp is back in the pool.
    void ExpectAllNodesReturned() { EXPECT_EQ(GetEventManager().GetNodesInUse(), m_NodesBefore); }

    TestThing sender{kMemTest, kObjectCreateNormal};
    int32_t m_NodesBefore = 0;
};

TEST_F(EventListTest, ListenersChangingTheListDuringAWalk)
{
    Listener a{"a"}, b{"b"}, c{"c"};
    const struct
    {
        const char* name;
        void (*arrange)(Listener&, Listener&, Listener&);
        std::vector<std::string> firstWalk;
        std::vector<std::string> secondWalk;
    } cases[] = {
        // Added a, b, c: the walk runs c, b, a (newest first).
        {"removes itself",
         [](Listener&, Listener& b, Listener&) { b.action = Listener::kRemoveSelf; },
         {"c:3", "b:3", "a:3"},
         {"c:3", "a:3"}},
        {"removes the next",
         [](Listener& a, Listener&, Listener& c) {
             c.action = Listener::kRemoveOther;
             c.other = nullptr;
             (void)a;
         },
         {"c:3", "a:3"},
         {"c:3", "a:3"}},
        {"adds another",
         [](Listener&, Listener& b, Listener&) {
             static Listener d{"d"};
             b.action = Listener::kAddOther;
             b.other = &d;
         },
         {"c:3", "b:3", "a:3"},
         {"d:3", "c:3", "b:3", "a:3"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        a = {"a"};
        b = {"b"};
        c = {"c"};
        test.arrange(a, b, c);
        if (c.action == Listener::kRemoveOther)
            c.other = &b;
        EventList::AddListener(&sender, &Callback, &a);
        EventList::AddListener(&sender, &Callback, &b);
        EventList::AddListener(&sender, &Callback, &c);
        g_Called.clear();
        EventList::Invoke(&sender, kEventAnimator);
        EXPECT_EQ(g_Called, test.firstWalk);
        if (c.action == Listener::kRemoveOther)
            c.action = Listener::kNothing;
        g_Called.clear();
        EventList::Invoke(&sender, kEventAnimator);
        EXPECT_EQ(g_Called, test.secondWalk);
        GetEventManager().ReleaseList(sender.GetEventListHead());
        sender.GetEventListHead() = nullptr;
        ExpectAllNodesReturned();
    }
}

TEST_F(EventListTest, ADuplicatePairIsCalledTwiceAndRemovedOneAtATime)
{
    Listener a{"a"};
    EventList::AddListener(&sender, &Callback, &a);
    EventList::AddListener(&sender, &Callback, &a);
    EventList::Invoke(&sender, kEventBecameVisible);
    EXPECT_EQ(g_Called, (std::vector<std::string>{"a:0", "a:0"}));
    EventList::RemoveListener(&sender, &Callback, &a);
    EXPECT_TRUE(EventList::HasListener(&sender, &Callback, &a));
    EventList::RemoveListener(&sender, &Callback, &a);
    EXPECT_FALSE(EventList::HasListener(&sender, &Callback, &a));
    ExpectAllNodesReturned();
}

TEST_F(EventListTest, RemovingAPairThatWasNeverAddedChangesNothing)
{
    Listener a{"a"}, stranger{"stranger"};
    EventList::AddListener(&sender, &Callback, &a);
    EventList::RemoveListener(&sender, &Callback, &stranger);
    EventList::RemoveListener(&sender, &OtherCallback, &a);
    EXPECT_TRUE(EventList::HasListener(&sender, &Callback, &a));
    EventList::Invoke(&sender, kEventBecameInvisible);
    EXPECT_EQ(g_Called, std::vector<std::string>{"a:1"});
    GetEventManager().ReleaseList(sender.GetEventListHead());
    sender.GetEventListHead() = nullptr;
}

TEST_F(EventListTest, ANodeRemovedAheadOfAWalkStillGoesBackToThePool)
{
    Listener a{"a"}, b{"b"}, c{"c"};
    c.action = Listener::kRemoveOther;
    c.other = &b;
    b.action = Listener::kRemoveOther;
    b.other = &a;
    EventList::AddListener(&sender, &Callback, &a);
    EventList::AddListener(&sender, &Callback, &b);
    EventList::AddListener(&sender, &Callback, &c);
    EventList::Invoke(&sender, kEventAnimator);
    EXPECT_EQ(g_Called, (std::vector<std::string>{"c:3", "a:3"}));
    EXPECT_EQ(GetEventManager().GetNodesInUse(), m_NodesBefore + 2);
    GetEventManager().ReleaseList(sender.GetEventListHead());
    sender.GetEventListHead() = nullptr;
    ExpectAllNodesReturned();
}

TEST_F(EventListTest, AListenerRemovingItselfThenTheNextKeepsTheWalkOnTheList)
{
    // a removes itself, then b (removed before the walk reaches it through a).
    Listener a{"a"}, b{"b"}, c{"c"};
    struct Twice
    {
        static void Call(void* userData, Object* sender, int32_t kind)
        {
            auto* self = static_cast<Listener*>(userData);
            g_Called.push_back(std::string(self->name) + ":" + std::to_string(kind));
            EventList::RemoveListener(sender, &Call, self);
            EventList::RemoveListener(sender, &Callback, self->other);
        }
    };
    a.other = &b;
    EventList::AddListener(&sender, &Callback, &c);
    EventList::AddListener(&sender, &Callback, &b);
    EventList::AddListener(&sender, &Twice::Call, &a);
    EventList::Invoke(&sender, kEventAnimator);
    EXPECT_EQ(g_Called, (std::vector<std::string>{"a:3", "c:3"}));
    GetEventManager().ReleaseList(sender.GetEventListHead());
    sender.GetEventListHead() = nullptr;
    ExpectAllNodesReturned();
}

TEST_F(EventListTest, DestroyingTheSenderCallsEveryListenerWithKindTwoAndReturnsTheNodes)
{
    Object* object = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    Listener a{"a"}, b{"b"};
    EventList::AddListener(object, &Callback, &a);
    EventList::AddListener(object, &Callback, &b);
    DestroySingleObject(object);
    EXPECT_EQ(g_Called, (std::vector<std::string>{"b:2", "a:2"}));
    ExpectAllNodesReturned();
}
} // namespace
} // namespace orvix::test
