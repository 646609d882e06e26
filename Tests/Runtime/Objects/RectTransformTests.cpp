#include "Runtime/Objects/RectTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Modules/Animation/AnimationModuleInterface.h"
#include "Runtime/Objects/RectTransformAnimationBinding.h"
#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Runtime/Objects/TransformHierarchyChangeDispatch.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

#include <zlib.h>

namespace orvix::test
{
namespace
{
class RectTransformTest : public TransformWorldTest
{
protected:
    // A RectTransform whose own rect is (0, 0, w, h): pivot at its corner.
    RectTransform& Panel(const char* name, float w, float h)
    {
        RectTransform& panel = NewRectTransform(name);
        panel.SetPivot(Vector2f(0, 0));
        panel.SetSizeDelta(Vector2f(w, h));
        return panel;
    }
    std::vector<std::string> DimensionMessages()
    {
        std::vector<std::string> out;
        for (const std::string& e : EventLog())
        {
            if (e.find("OnRectTransformDimensionsChange") != std::string::npos)
                out.push_back(e.substr(0, e.find(':')));
        }
        return out;
    }
};

float NextFloat(float f, int ulps)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    bits += ulps;
    std::memcpy(&f, &bits, 4);
    return f;
}

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

TEST_F(RectTransformTest, DefaultsAndStretchedLayout)
{
    RectTransform& alone = NewRectTransform("alone");
    ExpectRect(alone.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(alone.GetLocalPosition(), Vector3f(0, 0, 0));

    RectTransform& parent = Panel("parent", 200, 100);
    ExpectRect(parent.GetRect(), 0, 0, 200, 100);
    RectTransform& child = NewRectTransform("child", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetSizeDelta(Vector2f(0, 0));
    ExpectRect(child.GetRect(), -100, -50, 200, 100);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().y, 50.0f);
    Vector3f corners[4];
    child.GetLocalCorners(corners);
    EXPECT_EQ(corners[2], Vector3f(100, 50, 0));
}

TEST_F(RectTransformTest, WritesWithinTenUlpsChangeNothing)
{
    RectTransform& r = NewRectTransform("r");
    struct Case
    {
        Vector2f value;
        bool changes;
    } cases[] = {
        {{NextFloat(100, 1), 100}, false},
        {{NextFloat(100, 10), 100}, false},
        {{NextFloat(100, 11), 100}, true},
        {{100, 100}, false},
    };
    for (const Case& c : cases)
    {
        r.SetSizeDelta(Vector2f(100, 100));
        EventLog().clear();
        r.SetSizeDelta(c.value);
        EXPECT_EQ(!DimensionMessages().empty(), c.changes) << c.value.x;
        EXPECT_EQ(r.GetSizeDelta().x == c.value.x, c.changes || c.value.x == 100.0f);
    }
    EXPECT_TRUE(RectTransformFloatsEqual(0.0f, -0.0f));
    EXPECT_FALSE(RectTransformFloatsEqual(1e-45f, -1e-45f));
}

TEST_F(RectTransformTest, ForeignMovesFoldIntoTheAnchoredPosition)
{
    RectTransform& r = NewRectTransform("r");
    r.GetRect();
    r.SetLocalPosition(Vector3f(7, -3, 2));
    EXPECT_EQ(r.GetStoredAnchoredPosition(), Vector2f(0, 0)) << "lazily";
    EXPECT_EQ(r.GetAnchoredPosition(), Vector2f(7, -3));
    EXPECT_EQ(r.GetLocalPosition(), Vector3f(7, -3, 2)) << "the local position stays where it was put";
    // The rect's own layout write is not taken for a foreign move.
    r.SetPivot(Vector2f(0, 0));
    EXPECT_EQ(r.GetAnchoredPosition(), Vector2f(7, -3));
}

// The class's clean-up gives its dispatch systems back: after the dispatches
// are made anew (a restart), the next initialisation registers again instead
// of keeping bits the new dispatches never gave out.
TEST_F(RectTransformTest, ForeignMovesStillFoldAfterTheDispatchesAreMadeAgain)
{
    GetTypeRegistry()->CallCleanupCallbacks();
    DestroyTransformChangeDispatch();
    CreateTransformChangeDispatch();
    DestroyTransformHierarchyChangeDispatch();
    CreateTransformHierarchyChangeDispatch();
    GetTypeRegistry()->CallInitializeCallbacks();

    RectTransform& r = NewRectTransform("r");
    r.GetRect();
    r.SetLocalPosition(Vector3f(7, -3, 2));
    EXPECT_EQ(r.GetAnchoredPosition(), Vector2f(7, -3));
}

TEST_F(RectTransformTest, DimensionMessagesReachChildrenFirstAndStopAtPlainTransforms)
{
    RectTransform& parent = Panel("parent", 100, 100);
    RectTransform& child = NewRectTransform("child", &parent);
    child.SetAnchorMax(Vector2f(1, 1));
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetSizeDelta(Vector2f(0, 0));
    RectTransform& grandchild = NewRectTransform("grandchild", &child);
    grandchild.SetAnchorMin(Vector2f(0, 0));
    grandchild.SetAnchorMax(Vector2f(1, 1));
    grandchild.SetSizeDelta(Vector2f(0, 0));
    Transform& plain = NewTransform("plain", &parent);
    RectTransform& belowPlain = NewRectTransform("belowPlain", &plain);
    belowPlain.SetAnchorMin(Vector2f(0, 0));
    belowPlain.SetAnchorMax(Vector2f(1, 1));
    EventLog().clear();
    parent.SetSizeDelta(Vector2f(300, 100));
    EXPECT_EQ(DimensionMessages(), (std::vector<std::string>{"grandchild", "child", "parent"}));
    ExpectRect(grandchild.GetRect(), -150, -50, 300, 100);
}

TEST_F(RectTransformTest, LoadedObjectsComputeTheirRectSilently)
{
    RectTransform& parent = Panel("parent", 100, 100);
    AwakeCountingRectTransform& r =
        NewTransformOfClass<AwakeCountingRectTransform>("loaded", &parent, true);
    int reapplied = 0;
    static int* s_Count = nullptr;
    s_Count = &reapplied;
    SetRectTransformReapplyDrivenPropertiesCall([](RectTransform&) { ++*s_Count; });
    r.SetStoredValues(Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(0, 0), Vector2f(0.5f, 0.5f));
    EventLog().clear();
    r.AwakeAfterLoad(3);
    EXPECT_FALSE(r.IsRectDirty());
    ExpectRect(r.GetCachedRect(), -50, -50, 100, 100);
    EXPECT_TRUE(DimensionMessages().empty());
    EXPECT_EQ(reapplied, 0) << "no managed call";
    SetRectTransformReapplyDrivenPropertiesCall(nullptr);
}

TEST_F(RectTransformTest, DestructionBroadcastsTheRemovalMessage)
{
    RectTransform& r = NewRectTransform("r");
    NewTransform("child", &r);
    EventLog().clear();
    r.Deactivate(1);
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"r:OnRectTransformRemoved", "child:OnRectTransformRemoved"}));
    EventLog().clear();
    r.Deactivate(0);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(RectTransformTest, ResetGivesTheDefaultsAndASpriteLessRendererUnitSize)
{
    RectTransform& r = NewRectTransform("r");
    r.SetSizeDelta(Vector2f(3, 4));
    r.Reset();
    EXPECT_EQ(r.GetStoredAnchoredPosition(), Vector2f(0, 0));
    EXPECT_EQ(r.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_TRUE(r.IsRectDirty());

    static const TypeRecord* s_Renderer = nullptr;
    s_Renderer = TransformProbe::GetClassType();
    const RectTransformSpriteCalls calls = {
        [] { return s_Renderer; },
        [](Component&, float&, float&, float&, Vector3f&, Vector3f&) { return false; }};
    SetRectTransformSpriteCalls(&calls);
    r.AdjustDefaultsAfterReset();
    EXPECT_EQ(r.GetSizeDelta(), Vector2f(1, 1));
    const RectTransformSpriteCalls withSprite = {
        [] { return s_Renderer; },
        [](Component&, float& w, float& h, float& ppu, Vector3f& c, Vector3f& e) {
            w = 200;
            h = 100;
            ppu = 100;
            c = Vector3f(0.5f, 0.25f, 0);
            e = Vector3f(1, 0.5f, 0);
            return true;
        }};
    SetRectTransformSpriteCalls(&withSprite);
    r.AdjustDefaultsAfterReset();
    EXPECT_EQ(r.GetSizeDelta(), Vector2f(2, 1));
    EXPECT_EQ(r.GetPivot(), Vector2f(0.25f, 0.25f));
    SetRectTransformSpriteCalls(nullptr);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRect)
{
    RectTransform& a = Panel("a", 200, 100);
    RectTransform& b = Panel("b", 50, 50);
    b.SetLocalPosition(Vector3f(10, 10, 0));
    RectTransform& r = NewRectTransform("r", &a);
    r.SetAnchoredPosition(Vector2f(5, 5));
    Vector3f world;
    Vector2f size;
    r.GetSizeAndWorldPosition(world, size);
    EXPECT_TRUE(r.SetParent(&b, kSetParentKeepWorldPose));
    Vector3f after;
    Vector2f sizeAfter;
    r.GetSizeAndWorldPosition(after, sizeAfter);
    EXPECT_NEAR(after.x, world.x, 1e-4f);
    EXPECT_NEAR(after.y, world.y, 1e-4f);
    EXPECT_EQ(sizeAfter, size);
}

struct RecordingAnimation : AnimationModuleInterface
{
    void RegisterBinding(const TypeRecord* type, int32_t customType, AnimationPropertyBinding* binding) override
    {
        registeredType = type;
        registeredCustomType = customType;
        registered = binding;
    }
    const TypeRecord* registeredType = nullptr;
    int32_t registeredCustomType = 0;
    AnimationPropertyBinding* registered = nullptr;
};

TEST_F(RectTransformTest, AnimationBindingDrivesTheLocalZ)
{
    RecordingAnimation animation;
    SetAnimationInterface(&animation);
    DestroyRectTransformAnimationBinding();
    CreateRectTransformAnimationBinding(RectTransform::GetClassType());
    ASSERT_NE(animation.registered, nullptr);
    EXPECT_EQ(animation.registeredCustomType, 28);
    EXPECT_EQ(animation.registeredType, RectTransform::GetClassType());
    const AnimationPropertyBinding& binding = *animation.registered;

    struct Case
    {
        const char* attribute;
        bool reference;
        bool binds;
    } cases[] = {{"m_LocalPosition.z", false, true},
                 {"m_LocalPosition.x", false, false},
                 {"m_LocalPosition.y", false, false},
                 {"m_LocalPosition.z", true, false}};
    const char* text = "m_LocalPosition.z";
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text), std::strlen(text)));
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(EngineString(c.attribute), c.reference, generic), c.binds) << c.attribute;
        if (c.binds)
        {
            EXPECT_EQ(generic.attribute, crc);
            EXPECT_EQ(binding.GetValueType(generic), &GetNonObjectTypeRecord(kNonObjectFloat));
        }
    }
    GenericBinding other;
    other.attribute = crc + 1;
    EXPECT_EQ(binding.GetValueType(other), nullptr);

    AwakeCountingRectTransform& r = NewTransformOfClass<AwakeCountingRectTransform>("r", nullptr, true);
    r.awakeModes.clear();
    BoundProperty bound;
    bound.targetObject = &r;
    const float z = r.GetLocalPosition().z;
    binding.SetFloatValue(bound, z);
    EXPECT_TRUE(r.awakeModes.empty()) << "the current z calls no awake";
    binding.SetFloatValue(bound, 4.5f);
    EXPECT_EQ(r.awakeModes, (std::vector<int32_t>{16}));
    EXPECT_EQ(binding.GetFloatValue(bound), 4.5f);
    Transform& plain = NewTransform("plain");
    bound.targetObject = &plain;
    EXPECT_EQ(binding.GetFloatValue(bound), 0.0f);
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_STREQ(binding.CurveAttributeToSerializedPath(other).c_str(), "m_LocalPosition.z");
    EXPECT_STREQ(binding.SerializedPropertyPathToCurveAttribute(EngineString("m_LocalPosition.z")).c_str(), "");
    DestroyRectTransformAnimationBinding();
    SetAnimationInterface(nullptr);
}
} // namespace
} // namespace orvix::test
