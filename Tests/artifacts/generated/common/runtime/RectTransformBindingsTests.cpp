#include "artifacts/generated/common/runtime/RectTransformBindings.gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Tests/artifacts/generated/common/runtime/TransformBindingsFixture.h"
#include "artifacts/generated/common/runtime/DrivenPropertyManagerBindings.gen.h"
#include "artifacts/generated/common/runtime/DrivenRectTransformTrackerBindings.gen.h"
#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

namespace orvix::test
{
namespace
{
namespace rb = RectTransformBindings;

std::vector<std::string> gNames;
void RecordInternalCall(const char* name, const void* function)
{
    EXPECT_NE(function, nullptr) << name;
    gNames.push_back(name);
}

TEST(RectTransformBindingsRegistration, TwentyCallsUnderTheirNamesInOrder)
{
    const std::vector<std::string> expected = {
        "OrvixEngine.DrivenRectTransformTracker::CanRecordModifications",
        "OrvixEngine.RectTransform::INTERNAL_get_rect",
        "OrvixEngine.RectTransform::INTERNAL_get_anchorMin",
        "OrvixEngine.RectTransform::INTERNAL_set_anchorMin",
        "OrvixEngine.RectTransform::INTERNAL_get_anchorMax",
        "OrvixEngine.RectTransform::INTERNAL_set_anchorMax",
        "OrvixEngine.RectTransform::INTERNAL_get_anchoredPosition",
        "OrvixEngine.RectTransform::INTERNAL_set_anchoredPosition",
        "OrvixEngine.RectTransform::INTERNAL_get_sizeDelta",
        "OrvixEngine.RectTransform::INTERNAL_set_sizeDelta",
        "OrvixEngine.RectTransform::INTERNAL_get_pivot",
        "OrvixEngine.RectTransform::INTERNAL_set_pivot",
        "OrvixEngine.RectTransform::get_drivenByObject",
        "OrvixEngine.RectTransform::set_drivenByObject",
        "OrvixEngine.RectTransform::get_drivenProperties",
        "OrvixEngine.RectTransform::set_drivenProperties",
        "OrvixEngine.RectTransform::ForceUpdateRectTransforms",
        "OrvixEngine.DrivenPropertyManager::RegisterPropertyInternal",
        "OrvixEngine.DrivenPropertyManager::UnregisterPropertyInternal",
        "OrvixEngine.DrivenPropertyManager::UnregisterPropertiesInternal",
    };
    gNames.clear();
    SetScriptingAddInternalCall(&RecordInternalCall);
    RegisterRectTransformBindings();
    EXPECT_EQ(gNames.size(), 17u);
    RegisterDrivenPropertyManagerBindings();
    SetScriptingAddInternalCall(nullptr);
    EXPECT_EQ(gNames, expected);
    EXPECT_TRUE(DrivenRectTransformTrackerBindings::CanRecordModifications());
}

class RectTransformBindingsTest : public TransformBindingsTest
{
protected:
    size_t DimensionMessages() const
    {
        size_t count = 0;
        for (const std::string& e : EventLog())
            count += e.find("OnRectTransformDimensionsChange") != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(RectTransformBindingsTest, ValuesTravelThroughReferences)
{
    RectTransform& r = NewRectTransform("r");
    Rectf rect;
    rb::INTERNAL_get_rect(Wrap(r), &rect);
    EXPECT_EQ(rect.x, -50.0f);
    EXPECT_EQ(rect.width, 100.0f);
    struct Case
    {
        const char* label;
        void (*set)(ManagedObjectRef, const Vector2f&);
        void (*get)(ManagedObjectRef, Vector2f*);
        Vector2f value;
    } cases[] = {
        {"anchorMin", &rb::INTERNAL_set_anchorMin, &rb::INTERNAL_get_anchorMin, {0.25f, 0.5f}},
        {"anchorMax", &rb::INTERNAL_set_anchorMax, &rb::INTERNAL_get_anchorMax, {0.75f, 1.0f}},
        {"anchoredPosition", &rb::INTERNAL_set_anchoredPosition, &rb::INTERNAL_get_anchoredPosition, {3, -4}},
        {"sizeDelta", &rb::INTERNAL_set_sizeDelta, &rb::INTERNAL_get_sizeDelta, {30, 40}},
        {"pivot", &rb::INTERNAL_set_pivot, &rb::INTERNAL_get_pivot, {0, 1}},
    };
    for (const Case& c : cases)
    {
        c.set(Wrap(r), c.value);
        Vector2f out(99, 99);
        c.get(Wrap(r), &out);
        EXPECT_EQ(out.x, c.value.x) << c.label;
        EXPECT_EQ(out.y, c.value.y) << c.label;
    }
    rb::INTERNAL_get_rect(Wrap(r), &rect);
    EXPECT_EQ(rect.width, 30.0f);
    EXPECT_EQ(rect.height, 40.0f);
    EXPECT_TRUE(raised.empty());
}

TEST_F(RectTransformBindingsTest, SizeDeltaOneUlpAwayDoesNothing)
{
    RectTransform& r = NewRectTransform("r");
    rb::INTERNAL_set_sizeDelta(Wrap(r), Vector2f(100, 100));
    Rectf before;
    rb::INTERNAL_get_rect(Wrap(r), &before);
    EventLog().clear();
    rb::INTERNAL_set_sizeDelta(Wrap(r), Vector2f(std::nextafter(100.0f, 200.0f), 100));
    rb::ForceUpdateRectTransforms(Wrap(r));
    EXPECT_EQ(DimensionMessages(), 0u);
    Vector2f out;
    rb::INTERNAL_get_sizeDelta(Wrap(r), &out);
    EXPECT_EQ(out.x, 100.0f);
    rb::INTERNAL_set_sizeDelta(Wrap(r), Vector2f(120, 100));
    rb::ForceUpdateRectTransforms(Wrap(r));
    EXPECT_GE(DimensionMessages(), 1u);
    rb::INTERNAL_get_sizeDelta(Wrap(r), &out);
    EXPECT_EQ(out.x, 120.0f);
}

TEST_F(RectTransformBindingsTest, DrivenValuesAreNeverKept)
{
    RectTransform& r = NewRectTransform("r");
    RectTransform& other = NewRectTransform("other");
    rb::set_drivenByObject(Wrap(r), Wrap(other));
    rb::set_drivenProperties(Wrap(r), 0x7F);
    EXPECT_EQ(rb::get_drivenByObject(Wrap(r)), nullptr);
    EXPECT_EQ(rb::get_drivenProperties(Wrap(r)), 0);
    DrivenPropertyManagerBindings::RegisterPropertyInternal(Wrap(other), Wrap(r), nullptr);
    DrivenPropertyManagerBindings::UnregisterPropertyInternal(Wrap(other), Wrap(r), nullptr);
    DrivenPropertyManagerBindings::UnregisterPropertiesInternal(nullptr);
    EXPECT_TRUE(raised.empty());
}

TEST_F(RectTransformBindingsTest, NullOrDeadSelfRaisesAndChangesNothing)
{
    Vector2f v(7, 7);
    Rectf rect(7, 7, 7, 7);
    const std::vector<std::pair<const char*, std::function<void(ScriptingWrapper*)>>> calls = {
        {"get_rect", [&](ScriptingWrapper* s) { rb::INTERNAL_get_rect(s, &rect); }},
        {"get_pivot", [&](ScriptingWrapper* s) { rb::INTERNAL_get_pivot(s, &v); }},
        {"set_sizeDelta", [&](ScriptingWrapper* s) { rb::INTERNAL_set_sizeDelta(s, Vector2f(1, 1)); }},
        {"get_drivenByObject", [&](ScriptingWrapper* s) { EXPECT_EQ(rb::get_drivenByObject(s), nullptr); }},
        {"set_drivenByObject", [&](ScriptingWrapper* s) { rb::set_drivenByObject(s, nullptr); }},
        {"get_drivenProperties", [&](ScriptingWrapper* s) { EXPECT_EQ(rb::get_drivenProperties(s), 0); }},
        {"set_drivenProperties", [&](ScriptingWrapper* s) { rb::set_drivenProperties(s, 1); }},
        {"ForceUpdateRectTransforms", [&](ScriptingWrapper* s) { rb::ForceUpdateRectTransforms(s); }},
    };
    for (const auto& [label, call] : calls)
    {
        for (ScriptingWrapper* self : {static_cast<ScriptingWrapper*>(nullptr), Dead()})
        {
            raised.clear();
            call(self);
            EXPECT_EQ(raised, (std::vector<Raised>{{"NullReferenceException", ""}})) << label;
        }
    }
    EXPECT_EQ(v.x, 7.0f);
    EXPECT_EQ(rect.width, 7.0f);
}
} // namespace
} // namespace orvix::test
