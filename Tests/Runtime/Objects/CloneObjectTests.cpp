#include "Runtime/Objects/CloneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectTransformAccess.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
TypeRecord s_LinkType = ORVIX_UNREGISTERED_TYPE_RECORD;

// A component with one object reference and a number, both copied.
class LinkComponent : public Component
{
public:
    LinkComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override { return &s_LinkType; }
    void AwakeAfterLoad(int32_t mode) override
    {
        awakeModes.push_back(mode);
        Component::AwakeAfterLoad(mode);
    }
    void CheckConsistency() override { ++consistencyChecks; }
    template<class Visitor> void TransferLink(Visitor& transfer)
    {
        transfer.Transfer(target, "m_Target");
        transfer.Transfer(value, "m_Value");
    }
    void VirtualTransfer(BinaryWriteTransfer& transfer) override
    {
        Component::VirtualTransfer(transfer);
        TransferLink(transfer);
    }
    void VirtualTransfer(BinaryReadTransfer& transfer) override
    {
        Component::VirtualTransfer(transfer);
        TransferLink(transfer);
    }
    void VirtualTransfer(PPtrRemapTransfer& transfer) override
    {
        Component::VirtualTransfer(transfer);
        transfer.Transfer(target, "m_Target");
    }

    PPtr<Object> target;
    int32_t value = 0;
    std::vector<int32_t> awakeModes;
    int consistencyChecks = 0;
};

TypeRecord s_RefusingTransformType = ORVIX_UNREGISTERED_TYPE_RECORD;

// A Transform whose clones cannot be produced, as when memory runs out
// half-way through a hierarchy.
class CloneRefusingTransform : public Transform
{
public:
    CloneRefusingTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
    const TypeRecord* GetType() const override { return &s_RefusingTransformType; }
    static const TypeRecord* GetClassType() { return &s_RefusingTransformType; }
};

Object* ProduceUnlessCloning(MemoryLabel label, ObjectCreationMode mode)
{
    // Clones are produced with the object lock already held.
    if (mode == kObjectCreateRegistryLocked)
        return nullptr;
    return ProduceObjectOfClass<CloneRefusingTransform>(label, mode);
}

class CloneObjectTest : public TransformWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        TransformWorldTest::RegisterMoreClasses();
        RegisterTestClass(s_LinkType, "LinkComponent", 9401, Component::GetClassType(),
                          &ProduceObjectOfClass<LinkComponent>);
        RegisterTestClass(s_RefusingTransformType, "CloneRefusingTransform", 9402, Transform::GetClassType(),
                          &ProduceUnlessCloning);
    }
    LinkComponent& AddLink(Transform& transform, Object* target, int32_t value)
    {
        auto& link = *static_cast<LinkComponent*>(
            ProduceObject(&s_LinkType, &s_LinkType, 0, kMemBaseObject, kObjectCreateNormal));
        link.target = PPtr<Object>(target);
        link.value = value;
        transform.GetGameObject().AppendComponent(link);
        link.awakeModes.clear();
        return link;
    }
    static LinkComponent* LinkOf(Transform& transform)
    {
        return static_cast<LinkComponent*>(transform.GetGameObject().QueryComponentByType(&s_LinkType));
    }
    static Transform& TransformOf(Object& object)
    {
        if (object.IsDerivedFrom(GameObject::GetClassType()))
            return *static_cast<Transform*>(GetTransformOfGameObject(static_cast<GameObject&>(object)));
        return *static_cast<Transform*>(GetTransformOfGameObject(static_cast<Component&>(object).GetGameObject()));
    }
};

void ExpectNear(const Vector3f& a, const Vector3f& b, float epsilon, const char* what)
{
    EXPECT_NEAR(a.x, b.x, epsilon) << what;
    EXPECT_NEAR(a.y, b.y, epsilon) << what;
    EXPECT_NEAR(a.z, b.z, epsilon) << what;
}

void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, epsilon);
}

TEST_F(CloneObjectTest, AGameObjectIsCopiedWithItsSubtreeAndInnerReferencesRedirected)
{
    Transform& root = NewTransform("N");
    Transform& left = NewTransform("Left", &root);
    Transform& right = NewTransform("Right", &root);
    TestAsset* asset = static_cast<TestAsset*>(
        ProduceObject(TestAsset::GetClassType(), TestAsset::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    AddLink(left, &right.GetGameObject(), 7);
    AddLink(right, asset, 8);
    root.GetGameObject().SetHideFlags(3);
    left.GetGameObject().SetHideFlags(1);
    left.SetLocalPosition(Vector3f(1, 2, 3));

    Object* clone = CloneObject(root.GetGameObject());
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->IsDerivedFrom(GameObject::GetClassType()));
    EXPECT_NE(clone, &root.GetGameObject());
    EXPECT_STREQ(clone->GetName(), "N(Clone)");
    EXPECT_STREQ(root.GetGameObject().GetName(), "N");

    Transform& cloneRoot = TransformOf(*clone);
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 2u);
    EXPECT_EQ(ChildNames(cloneRoot), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(cloneRoot.GetParent(), nullptr);
    Transform& cloneLeft = cloneRoot.GetChild(0);
    Transform& cloneRight = cloneRoot.GetChild(1);
    EXPECT_NE(&cloneLeft, &left);
    ExpectNear(cloneLeft.GetLocalPosition(), Vector3f(1, 2, 3), 0.0f, "local position");

    LinkComponent* leftLink = LinkOf(cloneLeft);
    LinkComponent* rightLink = LinkOf(cloneRight);
    ASSERT_NE(leftLink, nullptr);
    ASSERT_NE(rightLink, nullptr);
    EXPECT_EQ(leftLink->target.GetInstanceID(), cloneRight.GetGameObject().GetInstanceID()) << "sibling's clone";
    EXPECT_EQ(leftLink->value, 7);
    EXPECT_EQ(rightLink->target.GetInstanceID(), asset->GetInstanceID()) << "assets are not copied";
    EXPECT_EQ(&leftLink->GetGameObject(), &cloneLeft.GetGameObject());
    EXPECT_EQ(LinkOf(left)->target.GetInstanceID(), right.GetGameObject().GetInstanceID()) << "source untouched";

    for (Transform* t : {&cloneRoot, &cloneLeft, &cloneRight})
    {
        EXPECT_EQ(t->GetGameObject().GetHideFlags(), 0u);
        EXPECT_EQ(t->GetHideFlags(), 0u);
        EXPECT_TRUE(t->GetGameObject().IsActive());
        EXPECT_LT(t->GetInstanceID(), 0) << "new run-time IDs";
    }
    for (LinkComponent* link : {leftLink, rightLink})
    {
        EXPECT_EQ(link->awakeModes, (std::vector<int32_t>{4})) << "awoken once with mode 4";
        EXPECT_EQ(link->consistencyChecks, 0);
    }
}

TEST_F(CloneObjectTest, CloningAComponentCopiesItsWholeGameObjectSubtree)
{
    Transform& root = NewTransform("Holder");
    Transform& child = NewTransform("Child", &root);
    LinkComponent& link = AddLink(root, &child, 3);
    Object* clone = CloneObject(link);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetType(), &s_LinkType);
    LinkComponent& cloneLink = static_cast<LinkComponent&>(*clone);
    EXPECT_NE(&cloneLink, &link);
    Transform& cloneRoot = TransformOf(cloneLink);
    EXPECT_STREQ(cloneRoot.GetGameObject().GetName(), "Holder(Clone)");
    ASSERT_EQ(cloneRoot.GetChildrenCount(), 1u);
    EXPECT_EQ(cloneLink.target.GetInstanceID(), cloneRoot.GetChild(0).GetInstanceID());
}

TEST_F(CloneObjectTest, CloningATransformReturnsTheCloneGameObjectsTransform)
{
    Transform& root = NewTransform("T");
    Object* clone = CloneObject(root);
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->IsDerivedFrom(Transform::GetClassType()));
    EXPECT_NE(clone, &root);
    EXPECT_EQ(clone, GetTransformOfGameObject(static_cast<Transform*>(clone)->GetGameObject()));
    EXPECT_STREQ(static_cast<Transform*>(clone)->GetGameObject().GetName(), "T(Clone)");
}

TEST_F(CloneObjectTest, OtherObjectsAreCopiedAlone)
{
    TestAsset* asset = static_cast<TestAsset*>(
        ProduceObject(TestAsset::GetClassType(), TestAsset::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    asset->SetName("Sword");
    asset->SetHideFlags(5);
    NewTransform("Elsewhere");
    dynamic_array<Object*> before(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), before, false);
    Object* clone = CloneObject(*asset);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), TestAsset::GetClassType());
    EXPECT_STREQ(clone->GetName(), "Sword(Clone)");
    EXPECT_EQ(clone->GetHideFlags(), 0u);
    dynamic_array<Object*> after(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), after, false);
    EXPECT_EQ(after.size(), before.size() + 1);
}

TEST_F(CloneObjectTest, CloneUnderParentKeepsLocalPoseOrWorldPose)
{
    Transform& source = NewTransform("Source");
    source.SetLocalPosition(Vector3f(1, 2, 3));
    source.SetLocalRotation(Normalize(Quaternionf(0.1f, 0.3f, -0.2f, 0.9f)));
    source.SetLocalScale(Vector3f(1, 2, 1));
    Transform& parent = NewTransform("Parent");
    parent.SetLocalPosition(Vector3f(-4, 5, 0.5f));
    parent.SetLocalRotation(Normalize(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
    parent.SetLocalScale(Vector3f(2, 2, 2));

    Object* kept = CloneObjectWithParent(source.GetGameObject(), &parent, false);
    ASSERT_NE(kept, nullptr);
    Transform& keptTransform = TransformOf(*kept);
    EXPECT_EQ(keptTransform.GetParent(), &parent);
    ExpectNear(keptTransform.GetLocalPosition(), Vector3f(1, 2, 3), 1e-6f, "local position kept");
    ExpectNear(keptTransform.GetLocalScale(), Vector3f(1, 2, 1), 1e-6f, "local scale kept");

    Object* stays = CloneObjectWithParent(source.GetGameObject(), &parent, true);
    ASSERT_NE(stays, nullptr);
    Transform& staysTransform = TransformOf(*stays);
    EXPECT_EQ(staysTransform.GetParent(), &parent);
    EXPECT_EQ(ChildNames(parent), (std::vector<std::string>{"Source(Clone)", "Source(Clone)"}));
    ExpectNear(staysTransform.GetPosition(), source.GetPosition(), 1e-5f, "world position");
    ExpectSameRotation(staysTransform.GetRotation(), source.GetRotation(), 1e-5f);
    ExpectNear(staysTransform.GetLocalScale(), Vector3f(0.5f, 1.0f, 0.5f), 1e-5f, "world scale kept");
}

TEST_F(CloneObjectTest, KeepingTheWorldPoseKeepsARectTransformsWorldRectangle)
{
    // Stretched anchors: without the kept rectangle the clone's size would follow its new parent.
    RectTransform& wide = NewRectTransform("Wide");
    wide.SetPivot(Vector2f(0, 0));
    wide.SetSizeDelta(Vector2f(200, 100));
    RectTransform& small = NewRectTransform("Small");
    small.SetPivot(Vector2f(0, 0));
    small.SetSizeDelta(Vector2f(50, 50));
    small.SetLocalPosition(Vector3f(10, 10, 0));
    RectTransform& source = NewRectTransform("Panel", &wide);
    source.SetAnchorMin(Vector2f(0, 0));
    source.SetAnchorMax(Vector2f(1, 1));
    source.SetSizeDelta(Vector2f(-20, -20));
    source.SetAnchoredPosition(Vector2f(5, 5));
    Vector3f sourceWorld;
    Vector2f sourceSize;
    source.GetSizeAndWorldPosition(sourceWorld, sourceSize);

    Object* clone = CloneObjectWithParent(source.GetGameObject(), &small, true);
    ASSERT_NE(clone, nullptr);
    Transform& cloneTransform = TransformOf(*clone);
    ASSERT_TRUE(cloneTransform.IsDerivedFrom(RectTransform::GetClassType()));
    Vector3f cloneWorld;
    Vector2f cloneSize;
    static_cast<RectTransform&>(cloneTransform).GetSizeAndWorldPosition(cloneWorld, cloneSize);
    ExpectNear(cloneWorld, sourceWorld, 1e-4f, "world position of the rectangle");
    EXPECT_NEAR(cloneSize.x, sourceSize.x, 1e-4f);
    EXPECT_NEAR(cloneSize.y, sourceSize.y, 1e-4f);
}

TEST_F(CloneObjectTest, ZeroScaledParentAxisGivesZeroNotInfinity)
{
    Transform& source = NewTransform("Source");
    source.SetLocalPosition(Vector3f(3, 4, 5));
    Transform& parent = NewTransform("Flat");
    parent.SetLocalScale(Vector3f(1, 0, 1));
    Object* clone = CloneObjectWithParent(source.GetGameObject(), &parent, true);
    ASSERT_NE(clone, nullptr);
    const Vector3f position = TransformOf(*clone).GetLocalPosition();
    const Vector3f scale = TransformOf(*clone).GetLocalScale();
    EXPECT_FLOAT_EQ(position.y, 0.0f);
    EXPECT_FLOAT_EQ(scale.y, 0.0f);
    EXPECT_FLOAT_EQ(position.x, 3.0f);
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_TRUE(std::isfinite(position.y) && std::isfinite(scale.y));
}

TEST_F(CloneObjectTest, ParentHearsOfItsNewChildAfterTheClonesAwake)
{
    Transform& source = NewTransform("Kid");
    LinkComponent& link = AddLink(source, nullptr, 1);
    (void)link;
    Transform& parent = NewTransform("Mother");
    EventLog().clear();
    Object* clone = CloneObjectWithParent(source.GetGameObject(), &parent, false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(LinkOf(TransformOf(*clone))->awakeModes, (std::vector<int32_t>{4}));
    int heard = 0;
    for (const std::string& event : EventLog())
        heard += event == "Mother:OnTransformChildrenChanged" ? 1 : 0;
    EXPECT_EQ(heard, 1);
}

TEST_F(CloneObjectTest, InstantiatePlacesTheCloneInTheWorld)
{
    Transform& source = NewTransform("Bullet");
    Transform& parent = NewTransform("Gun");
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    const Quaternionf rotation = Normalize(Quaternionf(0.2f, 0.0f, 0.0f, 0.98f));
    struct Case
    {
        const char* name;
        Transform* parent;
    };
    for (const Case& c : {Case{"no parent", nullptr}, Case{"under a parent", &parent}})
    {
        Object* clone = c.parent != nullptr
                            ? InstantiateObjectWithParent(source.GetGameObject(), c.parent, Vector3f(1, 2, 3), rotation)
                            : InstantiateObject(source.GetGameObject(), Vector3f(1, 2, 3), rotation);
        ASSERT_NE(clone, nullptr) << c.name;
        Transform& t = TransformOf(*clone);
        EXPECT_EQ(t.GetParent(), c.parent) << c.name;
        ExpectNear(t.GetPosition(), Vector3f(1, 2, 3), 1e-5f, c.name);
        ExpectSameRotation(t.GetRotation(), rotation, 1e-5f);
        EXPECT_STREQ(clone->GetName(), "Bullet(Clone)");
    }
}

TEST_F(CloneObjectTest, ParentBeingDestroyedGivesAnUnparentedCloneAndOneError)
{
    Transform& source = NewTransform("Shell");
    Transform& parent = NewTransform("Doomed");
    parent.GetGameObject().MarkBeingDestroyed();
    EventLog().clear();
    EngineMessageCapture capture;
    Object* clone =
        InstantiateObjectWithParent(source.GetGameObject(), &parent, Vector3f(0, 1, 0), Quaternionf::identity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(TransformOf(*clone).GetParent(), nullptr);
    EXPECT_EQ(parent.GetChildrenCount(), 0u);
    EXPECT_EQ(capture.CountStartingWith("Cannot instantiate objects with a parent which is being destroyed. New "
                                        "object will be created without a parent."),
              1);
    for (const CapturedMessage& message : capture.Messages())
    {
        if (message.text.rfind("Cannot instantiate", 0) == 0)
        {
            EXPECT_EQ(message.instanceID, parent.GetGameObject().GetInstanceID());
            EXPECT_EQ(message.mode, kLogModeError);
        }
    }
    for (const std::string& event : EventLog())
        EXPECT_NE(event, "Doomed:OnTransformChildrenChanged");
}

// A hierarchy whose last node cannot be cloned gives no clone at all: the
// copies made before are destroyed, not copied, named or awoken.
TEST_F(CloneObjectTest, AHierarchyThatCannotBeClonedWholeLeavesNothingBehind)
{
    Transform& root = NewTransform("Root");
    Transform& first = NewTransform("First", &root);
    AddLink(first, &root, 5);
    auto& gameObject = *static_cast<GameObject*>(
        ProduceObject(GameObject::GetClassType(), GameObject::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    gameObject.SetName("Last");
    Object* refusing = ProduceObject(CloneRefusingTransform::GetClassType(), CloneRefusingTransform::GetClassType(), 0,
                                     kMemBaseObject, kObjectCreateNormal);
    ASSERT_NE(refusing, nullptr);
    gameObject.AppendComponent(*static_cast<Transform*>(refusing));
    static_cast<Transform*>(refusing)->SetParent(&root, kSetParentKeepLocal);
    gameObject.Activate();

    dynamic_array<Object*> before(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), before, true);
    EventLog().clear();
    for (Object* source : {static_cast<Object*>(&root.GetGameObject()), static_cast<Object*>(&root)})
    {
        EXPECT_EQ(CloneObject(*source), nullptr);
        EXPECT_EQ(InstantiateObjectWithParent(*source, &root, Vector3f(0, 0, 0), Quaternionf::identity()), nullptr);
    }
    dynamic_array<Object*> after(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), after, true);
    EXPECT_EQ(std::vector<Object*>(after.begin(), after.end()), std::vector<Object*>(before.begin(), before.end()));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"First", "Last"}));
    EXPECT_EQ(LinkOf(first)->target.GetInstanceID(), root.GetInstanceID());
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(CloneObjectTest, InverseTransformUndoesEachNodeFromTheRootDown)
{
    Transform& root = NewTransform("Root");
    root.SetLocalPosition(Vector3f(1, 0, 0));
    root.SetLocalScale(Vector3f(2, 4, 1));
    Transform& child = NewTransform("Child", &root);
    child.SetLocalPosition(Vector3f(0, 1, 0));
    Vector3f position = child.GetPosition();
    Quaternionf rotation = child.GetRotation();
    InverseTransformPositionAndRotation(child, position, rotation);
    ExpectNear(position, Vector3f(0, 0, 0), 1e-5f, "own origin");
    ExpectSameRotation(rotation, Quaternionf::identity(), 1e-6f);
}
} // namespace
} // namespace orvix::test
