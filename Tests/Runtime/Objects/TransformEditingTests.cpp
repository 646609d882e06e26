#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
struct HierarchyEvent
{
    uint32_t kind;
    std::vector<std::string> names;
};
std::vector<HierarchyEvent>& HierarchyEvents()
{
    static std::vector<HierarchyEvent> events;
    return events;
}
uint32_t s_CurrentKind = 0;

template<uint32_t Kind> void RecordHierarchyEvent(const TransformHierarchyRef* refs, uint32_t count)
{
    HierarchyEvent event{Kind, {}};
    for (uint32_t i = 0; i < count; ++i)
        event.names.push_back(refs[i].hierarchy->transforms[refs[i].nodeIndex]->GetName());
    HierarchyEvents().push_back(event);
}

class TransformEditingTest : public TransformWorldTest
{
protected:
    std::vector<std::string> Messages(const std::string& suffix)
    {
        std::vector<std::string> out;
        for (const std::string& entry : EventLog())
        {
            if (entry.size() >= suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(entry);
        }
        return out;
    }
    // Every node of the hierarchy is reached from node 0, in the order of the
    // Transforms' children lists, with matching parents and subtree sizes.
    void ExpectConsistent(Transform& root)
    {
        TransformHierarchy* h = root.GetHierarchy();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(root.GetNodeIndex(), 0u);
        std::vector<Transform*> expected;
        std::vector<Transform*> stack = {&root};
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            expected.push_back(t);
            for (size_t i = t->GetChildrenCount(); i-- > 0;)
                stack.push_back(&t->GetChild(i));
        }
        int32_t n = 0;
        for (Transform* t : expected)
        {
            ASSERT_NE(n, -1);
            EXPECT_EQ(h->transforms[n], t);
            EXPECT_EQ(t->GetHierarchy(), h);
            EXPECT_EQ(t->GetNodeIndex(), static_cast<uint32_t>(n));
            EXPECT_EQ(h->subtreeSizes[n], t->CountSubtree());
            EXPECT_EQ(h->parentIndices[n], t->GetParent() != nullptr ? t->GetParent()->GetNode() : -1);
            n = h->nextIndices[n];
        }
        EXPECT_EQ(n, -1);
        EXPECT_EQ(h->GetNodeCount(), expected.size());
    }
};

TEST_F(TransformEditingTest, SetParentToTheCurrentFatherIsSilent)
{
    Transform& parent = NewTransform("P");
    Transform& child = NewTransform("C", &parent);
    EventLog().clear();
    EXPECT_TRUE(child.SetParent(&parent));
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(TransformEditingTest, RefusalsLeaveTheTreeUnchanged)
{
    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B", &a);
    Transform& c = NewTransform("C", &b);
    LogMessageRecorder recorder;
    EXPECT_FALSE(a.SetParent(&c)) << "under its own descendant";
    EXPECT_FALSE(a.SetParent(&a)) << "under itself";
    EXPECT_EQ(recorder.Messages().size(), 0u) << "silent";
    EXPECT_EQ(a.GetParent(), nullptr);
    ExpectConsistent(a);
}

TEST_F(TransformEditingTest, ActivationInProgressRefusesWithTheMessage)
{
    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B");
    TransformProbe* probe = a.GetGameObject().QueryComponent<TransformProbe>();
    ASSERT_NE(probe, nullptr);
    bool result = true;
    probe->onDeactivate = [&] { result = b.SetParent(&a); };
    LogMessageRecorder recorder;
    a.GetGameObject().SetActive(false);
    EXPECT_FALSE(result);
    EXPECT_EQ(recorder.CountContaining("Cannot change GameObject hierarchy while activating or deactivating the parent."),
              1u);
    auto messages = recorder.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].mode, kLogModeError);
    EXPECT_EQ(b.GetParent(), nullptr);
    probe->onDeactivate = nullptr;
    EXPECT_TRUE(b.SetParent(&a)) << "outside the pass the move goes through";
}

TEST_F(TransformEditingTest, RootJoiningASmallHierarchyGrowsItToTwiceTheNeed)
{
    Transform& a = NewTransform("A");
    NewTransform("A1", &a);
    NewTransform("A2", &a);
    Transform& b = NewTransform("B");
    NewTransform("B1", &b);
    b.SetHierarchyCapacity(4);
    ASSERT_EQ(b.GetHierarchy()->capacity, 4u);
    ASSERT_EQ(b.GetHierarchy()->GetNodeCount(), 2u);
    EXPECT_TRUE(a.SetParent(&b));
    EXPECT_EQ(b.GetHierarchy()->capacity, 10u);
    EXPECT_EQ(b.GetHierarchy()->subtreeSizes[0], 5);
    EXPECT_EQ(a.GetHierarchy(), b.GetHierarchy());
    ExpectConsistent(b);
    EXPECT_EQ(ChildNames(b), (std::vector<std::string>{"B1", "A"}));
    EXPECT_TRUE(activeScene.roots.end() == std::find(activeScene.roots.begin(), activeScene.roots.end(), &a))
        << "no longer a scene root";
}

TEST_F(TransformEditingTest, HierarchyEventsWithinAndAcrossHierarchies)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    int32_t systems[] = {dispatch.RegisterSystem(kHierarchyChangeStorage, &RecordHierarchyEvent<1>),
                         dispatch.RegisterSystem(kHierarchyChangeChildren, &RecordHierarchyEvent<2>),
                         dispatch.RegisterSystem(kHierarchyChangeParent, &RecordHierarchyEvent<4>)};
    Transform& root = NewTransform("R");
    Transform& p = NewTransform("P", &root);
    Transform& c = NewTransform("C", &p);
    Transform& g = NewTransform("G", &c);
    Transform& other = NewTransform("O");
    for (Transform* t : {&root, &p, &c, &g, &other})
        for (int32_t s : systems)
            t->SetHierarchySystemInterested(s, true);
    (void)s_CurrentKind;

    struct Case
    {
        Transform* mover;
        Transform* parent;
        std::vector<uint32_t> kinds;
        const char* lastReached;
    } cases[] = {
        // Grandchild up to its grandparent: same hierarchy, parent change only,
        // then children changed for the old and the new parent.
        {&g, &p, {4, 2, 2}, "R"},
        // Into another hierarchy, which first grows (storage for its tree);
        // then storage and parent (5) for the moved subtree.
        {&c, &other, {1, 1, 4, 2, 2}, "O"},
        // Back out as a root: 5 for the subtree, 2 for the old father only.
        {&c, nullptr, {1, 4, 2}, "O"},
    };
    for (const Case& k : cases)
    {
        HierarchyEvents().clear();
        EXPECT_TRUE(k.mover->SetParent(k.parent));
        std::vector<uint32_t> kinds;
        for (const HierarchyEvent& e : HierarchyEvents())
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, k.kinds) << k.mover->GetName();
        ASSERT_FALSE(HierarchyEvents().empty());
        EXPECT_EQ(HierarchyEvents().back().names.back(), k.lastReached) << "children events reach the root";
    }
    EXPECT_EQ(HierarchyEvents()[0].names[0], "C");
    for (int32_t& s : systems)
        dispatch.UnregisterSystem(s);
}

TEST_F(TransformEditingTest, ChildMadeRootGetsAnExactHierarchyAndJoinsTheOldRootsScene)
{
    Transform& root = NewTransform("R");
    Transform& child = NewTransform("C", &root);
    NewTransform("G1", &child);
    NewTransform("G2", &child);
    FakeScene loading;
    activeScene.roots.erase(std::remove(activeScene.roots.begin(), activeScene.roots.end(), &root),
                            activeScene.roots.end());
    root.GetSceneRootLink().previous = nullptr;
    // Link the root into another scene: the new root must follow it there.
    const TransformSceneCalls* calls = GetTransformSceneCalls();
    calls->addRootToScene(reinterpret_cast<SceneRecord*>(&loading), root);

    Vector3f before = child.GetPosition();
    root.SetLocalPosition(Vector3f(1, 2, 3));
    before = child.GetPosition();
    EXPECT_TRUE(child.SetParent(nullptr));
    EXPECT_EQ(child.GetHierarchy()->capacity, 3u);
    EXPECT_EQ(child.GetNodeIndex(), 0u);
    ExpectConsistent(child);
    ExpectConsistent(root);
    EXPECT_EQ(root.GetHierarchy()->GetNodeCount(), 1u);
    EXPECT_EQ(child.GetPosition(), before) << "world pose kept";
    EXPECT_NE(std::find(loading.roots.begin(), loading.roots.end(), &child), loading.roots.end());
    calls->removeRootFromScene(root);
    calls->removeRootFromScene(child);
}

TEST_F(TransformEditingTest, PersistentTransformsNeverJoinAScene)
{
    Transform& root = NewTransform("R");
    Transform& child = NewTransform("C", &root);
    child.SetIsPersistent(true);
    EXPECT_TRUE(child.SetParent(nullptr));
    EXPECT_EQ(std::find(activeScene.roots.begin(), activeScene.roots.end(), &child), activeScene.roots.end());
    EXPECT_NE(std::find(activeScene.roots.begin(), activeScene.roots.end(), &root), activeScene.roots.end());
    child.SetIsPersistent(false);
}

TEST_F(TransformEditingTest, SetParentSendsMessagesAndSetsHasChanged)
{
    Transform& oldFather = NewTransform("F");
    Transform& newFather = NewTransform("P");
    Transform& child = NewTransform("C", &oldFather);
    NewTransform("G", &child);
    child.SetHasChanged(false);
    child.GetChild(0).SetHasChanged(false);
    EventLog().clear();
    EXPECT_TRUE(child.SetParent(&newFather, kSetParentKeepLocal));
    EXPECT_EQ(EventLog(), (std::vector<std::string>{
                              "C:OnBeforeTransformParentChanged", "G:OnBeforeTransformParentChanged",
                              "C:OnTransformParentChanged", "G:OnTransformParentChanged",
                              "F:OnTransformChildrenChanged", "P:OnTransformChildrenChanged"}));
    EXPECT_TRUE(child.GetHasChanged());
    EXPECT_TRUE(child.GetChild(0).GetHasChanged());
}

TEST_F(TransformEditingTest, KeepingTheWorldPoseSolvesLocalValues)
{
    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B");
    Transform& c = NewTransform("C", &a);
    a.SetLocalPosition(Vector3f(1, 2, 3));
    a.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    b.SetLocalPosition(Vector3f(-4, 0, 1));
    b.SetLocalScale(Vector3f(2, 2, 2));
    c.SetLocalPosition(Vector3f(0.5f, 0, 0));
    const Vector3f position = c.GetPosition();
    const Quaternionf rotation = c.GetRotation();
    EXPECT_TRUE(c.SetParent(&b, kSetParentKeepWorldPose));
    const Vector3f after = c.GetPosition();
    EXPECT_NEAR(after.x, position.x, 1e-5f);
    EXPECT_NEAR(after.y, position.y, 1e-5f);
    EXPECT_NEAR(after.z, position.z, 1e-5f);
    EXPECT_NEAR(std::fabs(Dot(c.GetRotation(), rotation)), 1.0f, 1e-5f);
    EXPECT_NEAR(c.GetWorldScaleLossy().x, 1.0f, 1e-5f);
    EXPECT_NEAR(c.GetLocalScale().x, 0.5f, 1e-5f);
    EXPECT_TRUE(c.SetParent(&a, kSetParentKeepLocal));
    EXPECT_NEAR(c.GetLocalScale().x, 0.5f, 1e-5f) << "local values kept";
}

TEST_F(TransformEditingTest, SiblingIndexClampsAndReordersTheStorage)
{
    Transform& p = NewTransform("P");
    Transform& a = NewTransform("A", &p);
    Transform& b = NewTransform("B", &p);
    NewTransform("B1", &b);
    Transform& c = NewTransform("C", &p);
    struct Case
    {
        Transform* moved;
        int32_t index;
        std::vector<std::string> order;
    } cases[] = {
        {&a, -1, {"B", "C", "A"}},
        {&b, 0 + 5 + 3, {"C", "A", "B"}},
        {&b, 0, {"B", "C", "A"}},
        {&a, 1, {"B", "A", "C"}},
    };
    for (const Case& k : cases)
    {
        k.moved->SetSiblingIndex(k.index);
        EXPECT_EQ(ChildNames(p), k.order) << k.moved->GetName() << " " << k.index;
        ExpectConsistent(p);
    }
    p.SetSiblingIndex(3);
    EXPECT_EQ(p.GetParent(), nullptr) << "no father: nothing happens";
    c.SetHasChanged(false);
    c.SetSiblingIndex(0);
    EXPECT_FALSE(c.GetHasChanged()) << "sibling order does not set hasChanged";
    EventLog().clear();
    c.SetSiblingIndex(0);
    EXPECT_TRUE(EventLog().empty()) << "already at that index";
    EXPECT_EQ(a.GetSiblingIndex(), 2);
    EXPECT_EQ(a.GetPreviousSibling(), &b);
    a.SetSiblingAfter(&c);
    EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(TransformEditingTest, ConsistencyRepairRemovesBadEntriesWithMessages)
{
    Transform& parent = NewTransform("P");
    Transform& a = NewTransform("A", &parent);
    Transform& other = NewTransform("O");
    Transform& b = NewTransform("B", &other);
    dynamic_array<Transform*>& children = parent.GetChildrenInternal();
    children.clear();
    for (Transform* t : {&a, &a, static_cast<Transform*>(nullptr), &b})
        children.push_back(t);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    parent.SetSerializedLocalValues(Vector3f(nan, 1, inf), Quaternionf(0, 0, 2, nan), Vector3f(-inf, 1, 1));
    LogMessageRecorder recorder;
    parent.CheckConsistency();
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"A"}));
    EXPECT_EQ(recorder.CountContaining("CheckConsistency: Transform child is linked multiple times to parent; removed "
                                       "extraneous links from parent"),
              1u);
    EXPECT_EQ(recorder.CountContaining("CheckConsistency: Transform child can't be loaded"), 1u);
    EXPECT_EQ(recorder.CountContaining("CheckConsistency: Transform child has another parent"), 1u);
    EXPECT_EQ(parent.GetSerializedLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(parent.GetSerializedLocalScale(), Vector3f(0, 1, 1));
    EXPECT_EQ(parent.GetSerializedLocalRotation(), Quaternionf(0, 0, 1, 0));
    parent.SetSerializedLocalValues(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1e-6f), Vector3f(1, 1, 1));
    parent.CheckConsistency();
    EXPECT_EQ(parent.GetSerializedLocalRotation(), Quaternionf(0, 0, 0, 1));
}

TEST_F(TransformEditingTest, PathsJoinNamesBelowTheRoot)
{
    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B", &a);
    Transform& c = NewTransform("C", &b);
    EXPECT_STREQ(CalculateTransformPath(&c, &a).c_str(), "B/C");
    EXPECT_STREQ(CalculateTransformPath(&c, nullptr).c_str(), "A/B/C");
    EXPECT_STREQ(CalculateTransformPath(&a, &a).c_str(), "");
    EXPECT_STREQ(CalculateTransformPath(nullptr, &a).c_str(), "");
    b.GetGameObject().SetName("");
    EXPECT_STREQ(CalculateTransformPath(&c, &a).c_str(), "/C");
    EngineString path;
    AppendPathComponent(path, "x");
    AppendPathComponent(path, "y");
    EXPECT_STREQ(path.c_str(), "x/y");
}

TEST_F(TransformEditingTest, FindResolvesRelativeAndAbsolutePaths)
{
    Transform& p = NewTransform("P");
    Transform& child = NewTransform("Child", &p);
    Transform& x = NewTransform("X", &p);
    Transform& y = NewTransform("Y", &x);
    Transform& a = NewTransform("A");
    Transform& ab = NewTransform("B", &a);
    Transform& other = NewTransform("Other");
    Transform& nestedA = NewTransform("A", &other);
    Transform& nestedB = NewTransform("B", &nestedA);
    (void)nestedB;
    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    } cases[] = {
        {&child, "../X", &x}, {&child, "", &child}, {&child, "..", &p},   {&p, "X/Y", &y},
        {&p, "X/Z", nullptr}, {&p, "Child", &child}, {&p, "Chil", nullptr}, {&child, "../X/Y", &y},
        {&p, "/A/B", &ab},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from->Find(c.path, false), c.expected) << c.path;
    EXPECT_EQ(FindGameObjectByPath("/A/B"), &ab) << "only a root named A";
    EXPECT_EQ(FindGameObjectByPath("AB"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/Other/A/B"), &nestedB);
    Transform* relative = FindGameObjectByPath("A/B");
    EXPECT_TRUE(relative == &ab || relative == &nestedB);
    EXPECT_EQ(p.FindDescendantByName("Y"), &y);
    EXPECT_EQ(p.FindDescendantByName("P"), &p);
    EXPECT_EQ(p.FindDescendantByName("nothing"), nullptr);
    x.GetGameObject().SetActive(false);
    EXPECT_EQ(p.Find("X", true), nullptr) << "inactive children are skipped";
    EXPECT_EQ(p.Find("X", false), &x);
}

TEST_F(TransformEditingTest, LookupsNestedBeyond2000StepsGiveNull)
{
    Transform& root = NewTransform("R");
    Transform* t = &root;
    std::string deep, shallow;
    for (int i = 0; i < 2005; ++i)
    {
        t = &NewTransform("n", t, false);
        if (i < 1990)
            shallow += i == 0 ? "n" : "/n";
        deep += i == 0 ? "n" : "/n";
    }
    EXPECT_NE(root.Find(shallow.c_str(), false), nullptr);
    EXPECT_EQ(root.Find(deep.c_str(), false), nullptr);
}

TEST_F(TransformEditingTest, DetachOnDestroyFreesTheSubtreesNodes)
{
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    int32_t destroyed = dispatch.RegisterSystem(kHierarchyChangeDestroy, &RecordHierarchyEvent<8>);
    Transform& root = NewTransform("R");
    Transform& c = NewTransform("C", &root);
    Transform& g = NewTransform("G", &c);
    NewTransform("D", &root);
    c.SetHierarchySystemInterested(destroyed, true);
    g.SetHierarchySystemInterested(destroyed, true);
    HierarchyEvents().clear();
    EventLog().clear();
    c.DetachOnDestroy();
    ASSERT_EQ(HierarchyEvents().size(), 1u);
    EXPECT_EQ(HierarchyEvents()[0].names, (std::vector<std::string>{"C", "G"}));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"D"}));
    EXPECT_EQ(root.GetHierarchy()->GetNodeCount(), 2u);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"R:OnTransformChildrenChanged"}));
    ExpectConsistent(root);
    // The detached Transforms still point into the storage until destroyed.
    c.SetParentInternal(nullptr);
    g.SetHierarchyRefInternal(nullptr, static_cast<uint32_t>(-1));
    c.SetHierarchyRefInternal(nullptr, static_cast<uint32_t>(-1));
    DestroySingleObject(&g);
    DestroySingleObject(&c);
    dispatch.UnregisterSystem(destroyed);
}

TEST_F(TransformEditingTest, FatherCyclesAreCutAndTheTransformBecomesARoot)
{
    struct Case
    {
        int cycleLength;
    } cases[] = {{1}, {2}, {5}};
    for (const Case& k : cases)
    {
        std::vector<Transform*> ring;
        for (int i = 0; i < k.cycleLength; ++i)
            ring.push_back(&NewTransform("ring"));
        // Loaded data: fathers and children lists form a ring.
        for (int i = 0; i < k.cycleLength; ++i)
        {
            Transform* father = ring[static_cast<size_t>((i + 1) % k.cycleLength)];
            ring[static_cast<size_t>(i)]->SetParentInternal(father);
            father->GetChildrenInternal().push_back(ring[static_cast<size_t>(i)]);
        }
        Transform* tail = &NewTransform("tail");
        tail->SetParentInternal(ring[0]);
        ring[0]->GetChildrenInternal().push_back(tail);
        LogMessageRecorder recorder;
        BuildTransformHierarchy(*tail);
        EXPECT_EQ(recorder.CountContaining("is its own ancestor"), 1u) << k.cycleLength;
        Transform* root = tail->GetRoot();
        EXPECT_EQ(root->GetParent(), nullptr);
        ExpectConsistent(*root);
        EXPECT_EQ(root->GetHierarchy()->GetNodeCount(), static_cast<uint32_t>(k.cycleLength + 1));
    }
}

TEST_F(TransformEditingTest, ADeepChainBuildsWithoutRecursion)
{
    constexpr int kDepth = 100000;
    std::vector<Transform*> chain;
    chain.push_back(&NewTransform("c", nullptr, false));
    for (int i = 1; i < kDepth; ++i)
    {
        Transform& t = NewTransform("c", nullptr, false);
        t.SetParentInternal(chain.back());
        chain.back()->GetChildrenInternal().push_back(&t);
        chain.push_back(&t);
    }
    BuildTransformHierarchy(*chain.back());
    TransformHierarchy* h = chain[0]->GetHierarchy();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetNodeCount(), static_cast<uint32_t>(kDepth));
    EXPECT_EQ(chain.back()->GetHierarchy(), h);
    EXPECT_EQ(chain[0]->CountSubtree(), kDepth);
    EXPECT_EQ(chain.back()->GetDepth(), kDepth - 1);
    chain[0]->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(chain.back()->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(chain.back()->InverseTransformPoint(Vector3f(1, 0, 0)).x, 0.0f);
    MessageData data;
    chain[0]->BroadcastMessage(kTransformParentChangedMessage, data);
}
} // namespace
} // namespace orvix::test
