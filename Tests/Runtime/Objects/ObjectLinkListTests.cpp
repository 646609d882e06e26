#include "Runtime/Objects/ObjectLinkList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
TypeRecord s_LinkUser = ORVIX_UNREGISTERED_TYPE_RECORD;

// An object with both kinds of link end; counts the messages it gets and
// may run a hook while receiving one.
class LinkUser : public EditorExtension
{
public:
    LinkUser(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode), list(this), link(this) {}
    const TypeRecord* GetType() const override { return &s_LinkUser; }
    ObjectLinkList list;
    ObjectLink link;
    int received = 0;
    std::function<void(LinkUser&)> onMessage;
};

void CountMessage(Object* receiver, int32_t, MessageData&)
{
    auto* user = static_cast<LinkUser*>(receiver);
    ++user->received;
    if (user->onMessage)
        user->onMessage(*user);
}

// Checks the twin invariant of every entry of every list given.
::testing::AssertionResult TwinsAgree(const std::vector<const ObjectLinkList*>& lists,
                                      const std::vector<const ObjectLink*>& links)
{
    for (const ObjectLinkList* list : lists)
    {
        for (size_t i = 0; i < list->GetLinkCount(); ++i)
        {
            const ObjectLinkEntry& entry = list->GetLink(i);
            if (entry.backIndex == -1)
            {
                auto* link = static_cast<const ObjectLink*>(entry.peer);
                if (link->GetList() != list || link->GetIndex() != static_cast<int32_t>(i))
                    return ::testing::AssertionFailure() << "link entry " << i << " disagrees with its ObjectLink";
                continue;
            }
            auto* peer = static_cast<const ObjectLinkList*>(entry.peer);
            if (entry.backIndex < 0 || static_cast<size_t>(entry.backIndex) >= peer->GetLinkCount())
                return ::testing::AssertionFailure() << "entry " << i << " back index out of range";
            const ObjectLinkEntry& twin = peer->GetLink(static_cast<size_t>(entry.backIndex));
            if (twin.peer != list || twin.backIndex != static_cast<int32_t>(i))
                return ::testing::AssertionFailure() << "entry " << i << " and its twin disagree";
        }
    }
    for (const ObjectLink* link : links)
    {
        if (link->GetList() == nullptr)
        {
            if (link->GetIndex() != -1)
                return ::testing::AssertionFailure() << "unlinked link keeps an index";
            continue;
        }
        const ObjectLinkList* list = link->GetList();
        if (link->GetIndex() < 0 || static_cast<size_t>(link->GetIndex()) >= list->GetLinkCount())
            return ::testing::AssertionFailure() << "link index out of range";
        const ObjectLinkEntry& entry = list->GetLink(static_cast<size_t>(link->GetIndex()));
        if (entry.peer != link || entry.backIndex != -1)
            return ::testing::AssertionFailure() << "link's entry does not point back";
    }
    return ::testing::AssertionSuccess();
}

class ObjectLinkListTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterTestClass(s_LinkUser, "LinkUser", 9301, EditorExtension::GetClassType(),
                          &ProduceObjectOfClass<LinkUser>);
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        if (kLayersChangedMessage.messageIndex < 0)
            IndexGlobalMessageList();
        MessageHandlerRegistry& registry = GetMessageHandlerRegistry();
        registry.Initialize(Object::GetClassType());
        registry.RegisterHandler(&s_LinkUser, kLayersChangedMessage, &CountMessage,
                                 kLayersChangedMessage.parameterType);
        registry.ResolveHandlers();
    }
    LinkUser& NewUser()
    {
        Object* object =
            ProduceObject(&s_LinkUser, &s_LinkUser, 0, kMemBaseObject, kObjectCreateNormal);
        return *static_cast<LinkUser*>(object);
    }
};

TEST_F(ObjectLinkListTest, AddLinkRecordsEachSideAtTheOthersPosition)
{
    LinkUser& asset = NewUser();
    LinkUser& a = NewUser();
    LinkUser& b = NewUser();
    asset.list.AddLink(a.list);
    b.list.AddLink(asset.list);
    asset.list.AddLink(a.list); // no duplicate check
    ASSERT_EQ(asset.list.GetLinkCount(), 3u);
    EXPECT_EQ(a.list.GetLinkCount(), 2u);
    EXPECT_EQ(b.list.GetLinkCount(), 1u);
    EXPECT_EQ(asset.list.GetLink(1).peer, &b.list);
    EXPECT_EQ(asset.list.GetLink(1).backIndex, 0);
    EXPECT_EQ(b.list.GetLink(0).backIndex, 1);
    EXPECT_TRUE(TwinsAgree({&asset.list, &a.list, &b.list}, {}));
}

TEST_F(ObjectLinkListTest, RemovingAMiddleLinkMovesTheLastInAndItsTwinFollows)
{
    // Table: which of four links leaves, and which entry must end up at its slot.
    const struct
    {
        int removed;
        int expectedAtSlot; // user index now at the removed slot, -1 when the list just shrank
    } cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, -1}};
    for (const auto& c : cases)
    {
        LinkUser& asset = NewUser();
        std::vector<LinkUser*> users;
        for (int i = 0; i < 4; ++i)
        {
            users.push_back(&NewUser());
            if (i % 2 == 0)
                users.back()->link.SetTarget(&asset.list);
            else
                asset.list.AddLink(users.back()->list);
        }
        LinkUser& leaving = *users[static_cast<size_t>(c.removed)];
        if (c.removed % 2 == 0)
            EXPECT_EQ(leaving.link.Unlink(), &asset.list);
        else
            leaving.list.Clear();
        ASSERT_EQ(asset.list.GetLinkCount(), 3u) << c.removed;
        if (c.expectedAtSlot >= 0)
        {
            LinkUser& moved = *users[static_cast<size_t>(c.expectedAtSlot)];
            const ObjectLinkEntry& entry = asset.list.GetLink(static_cast<size_t>(c.removed));
            EXPECT_EQ(entry.peer, &moved.list) << c.removed;
            ASSERT_EQ(moved.list.GetLinkCount(), 1u);
            EXPECT_EQ(moved.list.GetLink(0).backIndex, c.removed) << c.removed;
        }
        std::vector<const ObjectLinkList*> lists = {&asset.list};
        std::vector<const ObjectLink*> links;
        for (LinkUser* user : users)
        {
            lists.push_back(&user->list);
            links.push_back(&user->link);
        }
        EXPECT_TRUE(TwinsAgree(lists, links)) << c.removed;
        asset.list.Clear();
        for (LinkUser* user : users)
            DestroySingleObject(user);
        DestroySingleObject(&asset);
    }
}

TEST_F(ObjectLinkListTest, MovedObjectLinkEntryUpdatesTheLinksIndex)
{
    LinkUser& asset = NewUser();
    LinkUser& first = NewUser();
    LinkUser& last = NewUser();
    first.link.SetTarget(&asset.list);
    last.link.SetTarget(&asset.list);
    EXPECT_EQ(last.link.GetIndex(), 1);
    first.link.Unlink();
    EXPECT_EQ(last.link.GetIndex(), 0);
    EXPECT_EQ(asset.list.GetLink(0).peer, &last.link);
    EXPECT_TRUE(TwinsAgree({&asset.list}, {&first.link, &last.link}));
}

TEST_F(ObjectLinkListTest, ClearUnlinksPeerLinksAndListsAndFreesStorage)
{
    LinkUser& asset = NewUser();
    LinkUser& a = NewUser();
    LinkUser& b = NewUser();
    LinkUser& c = NewUser();
    a.link.SetTarget(&asset.list);
    asset.list.AddLink(b.list);
    c.link.SetTarget(&asset.list);
    asset.list.AddLink(b.list);
    asset.list.Clear();
    EXPECT_EQ(asset.list.GetLinkCount(), 0u);
    EXPECT_EQ(asset.list.GetLinkCapacity(), 0u);
    for (LinkUser* user : {&a, &c})
    {
        EXPECT_EQ(user->link.GetList(), nullptr);
        EXPECT_EQ(user->link.GetIndex(), -1);
    }
    EXPECT_EQ(b.list.GetLinkCount(), 0u);
}

TEST_F(ObjectLinkListTest, SetTargetLeavesTheOldListFirst)
{
    LinkUser& oldAsset = NewUser();
    LinkUser& newAsset = NewUser();
    LinkUser& other = NewUser();
    LinkUser& user = NewUser();
    other.link.SetTarget(&oldAsset.list);
    user.link.SetTarget(&oldAsset.list);
    newAsset.list.AddLink(other.list);
    user.link.SetTarget(&newAsset.list);
    EXPECT_EQ(oldAsset.list.GetLinkCount(), 1u);
    EXPECT_EQ(oldAsset.list.GetLink(0).peer, &other.link);
    EXPECT_EQ(user.link.GetList(), &newAsset.list);
    EXPECT_EQ(user.link.GetIndex(), 1);
    // Re-targeting the same list re-enters at its end, once.
    user.link.SetTarget(&newAsset.list);
    EXPECT_EQ(newAsset.list.GetLinkCount(), 2u);
    EXPECT_TRUE(TwinsAgree({&oldAsset.list, &newAsset.list, &other.list}, {&other.link, &user.link}));
}

TEST_F(ObjectLinkListTest, UnlinkOfAnUnlinkedLinkReturnsNull)
{
    LinkUser& user = NewUser();
    EXPECT_EQ(user.link.Unlink(), nullptr);
    EXPECT_EQ(user.link.GetIndex(), -1);
    LinkUser& asset = NewUser();
    user.link.SetTarget(&asset.list);
    EXPECT_EQ(user.link.Unlink(), &asset.list);
    EXPECT_EQ(user.link.Unlink(), nullptr);
}

TEST_F(ObjectLinkListTest, ReceiversThatUnlinkDuringSendEachGetTheMessageOnce)
{
    ASSERT_GE(kLayersChangedMessage.messageIndex, 0);
    // Table: which receivers unlink themselves, and which also cut another.
    const struct
    {
        const char* name;
        std::vector<bool> unlinkSelf;
        int alsoCut; // index of a receiver a self-unlinker also cuts, -1 none
    } cases[] = {
        {"none", {false, false, false, false, false}, -1},
        {"all", {true, true, true, true, true}, -1},
        {"middle", {false, false, true, false, false}, -1},
        {"last cuts first", {false, false, false, false, true}, 0},
        {"first cuts last", {true, false, false, false, false}, 4},
    };
    for (const auto& c : cases)
    {
        LinkUser& asset = NewUser();
        std::vector<LinkUser*> users;
        for (size_t i = 0; i < c.unlinkSelf.size(); ++i)
        {
            users.push_back(&NewUser());
            if (i % 2 == 0)
                users.back()->link.SetTarget(&asset.list);
            else
                asset.list.AddLink(users.back()->list);
        }
        std::set<LinkUser*> cut;
        for (size_t i = 0; i < users.size(); ++i)
        {
            if (!c.unlinkSelf[i])
                continue;
            users[i]->onMessage = [&, i](LinkUser& self) {
                self.link.Unlink();
                self.list.Clear();
                if (c.alsoCut >= 0 && static_cast<size_t>(c.alsoCut) != i &&
                    users[static_cast<size_t>(c.alsoCut)]->received == 0)
                {
                    LinkUser& victim = *users[static_cast<size_t>(c.alsoCut)];
                    victim.link.Unlink();
                    victim.list.Clear();
                    cut.insert(&victim);
                }
            };
        }
        asset.list.SendMessage(kLayersChangedMessage);
        for (size_t i = 0; i < users.size(); ++i)
        {
            const int expected = cut.count(users[i]) != 0 ? 0 : 1;
            EXPECT_EQ(users[i]->received, expected) << c.name << " receiver " << i;
        }
        asset.list.Clear();
        for (LinkUser* user : users)
        {
            user->onMessage = nullptr;
            DestroySingleObject(user);
        }
        DestroySingleObject(&asset);
    }
}

TEST_F(ObjectLinkListTest, RandomOperationSequencesKeepEveryTwinInAgreement)
{
    std::mt19937 random(20);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<std::unique_ptr<ObjectLinkList>> lists;
        std::vector<std::unique_ptr<ObjectLink>> links;
        for (int i = 0; i < 6; ++i)
            lists.push_back(std::make_unique<ObjectLinkList>(nullptr));
        for (int i = 0; i < 6; ++i)
            links.push_back(std::make_unique<ObjectLink>(nullptr));
        std::vector<const ObjectLinkList*> listViews;
        std::vector<const ObjectLink*> linkViews;
        for (auto& list : lists)
            listViews.push_back(list.get());
        for (auto& link : links)
            linkViews.push_back(link.get());
        for (int step = 0; step < 300; ++step)
        {
            const int op = static_cast<int>(random() % 10);
            ObjectLinkList& a = *lists[random() % lists.size()];
            ObjectLinkList& b = *lists[random() % lists.size()];
            ObjectLink& link = *links[random() % links.size()];
            if (op < 4)
                a.AddLink(b);
            else if (op < 7)
                link.SetTarget(&a);
            else if (op < 9)
                link.Unlink();
            else
                a.Clear();
            ASSERT_TRUE(TwinsAgree(listViews, linkViews)) << "round " << round << " step " << step << " op " << op;
        }
        // Each side's total matches: every list-to-list link counted twice.
        for (auto& link : links)
            link->Unlink();
        size_t total = 0;
        for (auto& list : lists)
            total += list->GetLinkCount();
        EXPECT_EQ(total % 2, 0u);
        for (auto& list : lists)
            list->Clear();
        for (auto& list : lists)
            EXPECT_EQ(list->GetLinkCount(), 0u);
    }
}
} // namespace
} // namespace orvix::test
