#include "artifacts/generated/common/runtime/AnimationCurveBindings.gen.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(AnimationCurveBindings, NewCurveState)
{
    AnimationCurve* curve = AnimationCurveBindings::CreateCurve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetKeyCount(), 0);
    EXPECT_EQ(curve->GetPreInfinity(), 8);
    EXPECT_EQ(curve->GetPostInfinity(), 8);
    EXPECT_EQ(curve->GetRotationOrder(), 4);
    EXPECT_EQ(curve->GetCache().time, std::numeric_limits<float>::infinity());
    EXPECT_EQ(curve->GetKeys().GetMemoryLabel(), kMemDynamicArray);
    AnimationCurveBindings::DestroyCurve(curve);
}

TEST(AnimationCurveBindings, AssignKeysSortsDropsNaNAndKeepsEqualTimes)
{
    AnimationCurve curve;
    const Keyframe keys[] = {Keyframe(2, 2), Keyframe(0, 0), Keyframe(1, 1),
                             Keyframe(0.5f, std::numeric_limits<float>::quiet_NaN()), Keyframe(1, 5)};
    curve.Evaluate(0.5f);
    AnimationCurveBindings::AssignKeysFromManaged(curve, keys, 5);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f) << "both keys at the same time stay";
    EXPECT_EQ(curve.GetKey(3).time, 2.0f);
    EXPECT_EQ(curve.GetKeys().capacity(), 5u) << "exact-size storage";
    EXPECT_EQ(curve.GetCache().time, std::numeric_limits<float>::infinity()) << "no stale segment survives";

    AnimationCurveBindings::AssignKeysFromManaged(curve, nullptr, 0);
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
}
} // namespace

namespace
{
// Mended fault: Cleanup used to leave the freed curve's address in the
// managed object; now the pointer is cleared, so later calls find no curve.
TEST(AnimationCurveBindings, CleanupClearsTheManagedPointer)
{
    ScriptingWrapper wrapper{};
    const Keyframe keys[] = {Keyframe(1, 1), Keyframe(0, 0)};
    AnimationCurveBindings::InitWithKeys(&wrapper, keys, 2);
    AnimationCurve* curve = AnimationCurveBindings::GetNativeCurve(&wrapper);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(0.5f), 0.5f);
    AnimationCurveBindings::Cleanup(&wrapper);
    EXPECT_EQ(wrapper.cachedNativePointer, nullptr);
    EXPECT_EQ(AnimationCurveBindings::GetNativeCurve(&wrapper), nullptr);
    AnimationCurveBindings::Cleanup(&wrapper); // a second cleanup does nothing
    AnimationCurveBindings::Cleanup(nullptr);

    ScriptingWrapper empty{};
    AnimationCurveBindings::InitWithKeys(&empty, nullptr, 0);
    ASSERT_NE(AnimationCurveBindings::GetNativeCurve(&empty), nullptr);
    EXPECT_EQ(AnimationCurveBindings::GetNativeCurve(&empty)->GetKeyCount(), 0);
    AnimationCurveBindings::Cleanup(&empty);
}
} // namespace

#include <cmath>
#include <functional>
#include <vector>

#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace
{
using orvix::test::FakeScriptingRuntime;
namespace Calls = AnimationCurveBindings;

// A managed curve over the given keys, freed with the fixture.
class AnimationCurveInternalCalls : public ::testing::Test
{
protected:
    ScriptingWrapper* MakeCurve(const std::vector<Keyframe>& keys)
    {
        m_Wrappers.push_back(std::make_unique<ScriptingWrapper>());
        Calls::Init(m_Wrappers.back().get(), keys.empty() ? nullptr : runtime.MakeArray(keys));
        return m_Wrappers.back().get();
    }
    void TearDown() override
    {
        for (auto& wrapper : m_Wrappers)
            Calls::Cleanup(wrapper.get());
    }
    FakeScriptingRuntime runtime;
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
};

TEST_F(AnimationCurveInternalCalls, IndexChecksInTheirOrder)
{
    ScriptingWrapper nullCurve{};
    const Keyframe key(0.5f, 3.0f);
    Keyframe out;
    const std::function<void(ScriptingWrapper*, int)> getKey = [&](ScriptingWrapper* s, int i) {
        Calls::INTERNAL_CALL_GetKey_Internal(s, i, &out);
    };
    const std::function<void(ScriptingWrapper*, int)> moveKey = [&](ScriptingWrapper* s, int i) {
        Calls::INTERNAL_CALL_MoveKey(s, i, &key);
    };
    const std::function<void(ScriptingWrapper*, int)> removeKey = [](ScriptingWrapper* s, int i) {
        Calls::RemoveKey(s, i);
    };
    const std::function<void(ScriptingWrapper*, int)> smooth = [](ScriptingWrapper* s, int i) {
        Calls::SmoothTangents(s, i, 0.0f);
    };
    const std::vector<Keyframe> twoKeys = {Keyframe(0, 0), Keyframe(1, 1)};
    const struct
    {
        const char* name;
        const std::function<void(ScriptingWrapper*, int)>& call;
        int index;
        int curve; // 0 null object, 1 null curve pointer, 2 no keys, 3 two keys
        const char* type;
        const char* message;
    } cases[] = {
        {"GetKey -1, null curve", getKey, -1, 1, "IndexOutOfRangeException", "GetKey"},
        {"GetKey -1, null object", getKey, -1, 0, "IndexOutOfRangeException", "GetKey"},
        {"GetKey 0, null curve", getKey, 0, 1, "NullReferenceException", "GetRef"},
        {"GetKey 0, null object", getKey, 0, 0, "NullReferenceException", "GetRef"},
        {"GetKey at length", getKey, 2, 3, "IndexOutOfRangeException", "GetKey"},
        {"RemoveKey on empty", removeKey, 0, 2, "IndexOutOfRangeException", "RemoveKey"},
        {"RemoveKey -1", removeKey, -1, 3, "IndexOutOfRangeException", "RemoveKey"},
        {"MoveKey at length", moveKey, 2, 3, "IndexOutOfRangeException", "MoveKey"},
        {"MoveKey null curve", moveKey, 1, 1, "NullReferenceException", "GetRef"},
        {"SmoothTangents -1", smooth, -1, 3, "IndexOutOfRangeException", "SmoothTangents"},
        {"SmoothTangents at length", smooth, 2, 3, "IndexOutOfRangeException", "SmoothTangents"},
    };
    for (const auto& c : cases)
    {
        ScriptingWrapper* self = c.curve == 0   ? nullptr
                                 : c.curve == 1 ? &nullCurve
                                 : c.curve == 2 ? MakeCurve({})
                                                : MakeCurve(twoKeys);
        runtime.ClearRaised();
        c.call(self, c.index);
        ASSERT_EQ(runtime.Raised().size(), 1u) << c.name;
        EXPECT_EQ(runtime.Raised()[0].type, c.type) << c.name;
        EXPECT_EQ(runtime.Raised()[0].message, c.message) << c.name;
        if (c.curve == 3)
        {
            EXPECT_EQ(Calls::GetNativeCurve(self)->GetKeyCount(), 2) << c.name << ": the curve is untouched";
        }
    }
}

TEST_F(AnimationCurveInternalCalls, EveryCallChecksForAMissingCurve)
{
    Keyframe key(0, 0);
    const struct
    {
        const char* name;
        std::function<void(ScriptingWrapper*)> call;
    } cases[] = {
        {"Evaluate", [](ScriptingWrapper* s) { EXPECT_EQ(Calls::Evaluate(s, 0.5f), 0.0f); }},
        {"get_length", [](ScriptingWrapper* s) { EXPECT_EQ(Calls::get_length(s), 0); }},
        {"AddKey", [](ScriptingWrapper* s) { Calls::AddKey(s, 0, 0); }},
        {"AddKey_Internal", [&](ScriptingWrapper* s) { Calls::INTERNAL_CALL_AddKey_Internal(s, &key); }},
        {"GetKeys", [](ScriptingWrapper* s) { EXPECT_EQ(Calls::GetKeys(s), nullptr); }},
        {"SetKeys", [](ScriptingWrapper* s) { Calls::SetKeys(s, nullptr); }},
        {"get_preWrapMode", [](ScriptingWrapper* s) { Calls::get_preWrapMode(s); }},
        {"set_preWrapMode", [](ScriptingWrapper* s) { Calls::set_preWrapMode(s, 2); }},
        {"get_postWrapMode", [](ScriptingWrapper* s) { Calls::get_postWrapMode(s); }},
        {"set_postWrapMode", [](ScriptingWrapper* s) { Calls::set_postWrapMode(s, 2); }},
    };
    ScriptingWrapper cleanedUp{};
    Calls::Init(&cleanedUp, nullptr);
    Calls::Cleanup(&cleanedUp);
    for (const auto& c : cases)
    {
        for (ScriptingWrapper* self : {static_cast<ScriptingWrapper*>(nullptr), &cleanedUp})
        {
            runtime.ClearRaised();
            c.call(self);
            ASSERT_EQ(runtime.Raised().size(), 1u) << c.name;
            EXPECT_EQ(runtime.Raised()[0].type, "NullReferenceException") << c.name;
            EXPECT_EQ(runtime.Raised()[0].message, "GetRef") << c.name;
        }
    }
    runtime.ClearRaised();
    Calls::Cleanup(nullptr);
    Calls::Cleanup(&cleanedUp);
    EXPECT_TRUE(runtime.Raised().empty()) << "cleanup raises nothing";
}

TEST_F(AnimationCurveInternalCalls, SetKeysAndGetKeysThroughManagedArrays)
{
    const float nan = std::nanf("");
    ScriptingWrapper* self = MakeCurve({});
    ManagedArrayRef empty = Calls::GetKeys(self);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetManagedArrayLength(empty), 0) << "a curve without keys gives an empty array";

    EXPECT_FLOAT_EQ(Calls::Evaluate(self, 0.5f), 0.0f);
    Calls::SetKeys(self, runtime.MakeArray(std::vector<Keyframe>{Keyframe(2, 2), Keyframe(0, 0), Keyframe(1, 1),
                                                                 Keyframe(0.5f, nan), Keyframe(1, 1)}));
    ManagedArrayRef keys = Calls::GetKeys(self);
    ASSERT_FALSE(runtime.Created().empty());
    EXPECT_EQ(runtime.Created().back().elementClass, FakeScriptingRuntime::KeyframeClass());
    EXPECT_EQ(runtime.Created().back().elementSize, 16);
    const std::vector<Keyframe> read = FakeScriptingRuntime::ReadArray<Keyframe>(keys);
    ASSERT_EQ(read.size(), 4u) << "the NaN key is dropped, equal times both stay";
    const float times[] = {0, 1, 1, 2};
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].time, times[i]) << i;
    EXPECT_EQ(Calls::get_length(self), 4);
    EXPECT_FLOAT_EQ(Calls::Evaluate(self, 0.5f), 0.5f) << "no segment cached before the assignment is used";

    Keyframe key;
    Calls::INTERNAL_CALL_GetKey_Internal(self, 3, &key);
    EXPECT_EQ(key.time, 2.0f);
    EXPECT_EQ(key.value, 2.0f);
    Calls::RemoveKey(self, 3);
    EXPECT_EQ(Calls::get_length(self), 3);
    const Keyframe added(5, 7);
    EXPECT_EQ(Calls::INTERNAL_CALL_AddKey_Internal(self, &added), 3);
    EXPECT_EQ(Calls::INTERNAL_CALL_AddKey_Internal(self, &added), -1) << "a key at that time exists";
    EXPECT_EQ(Calls::AddKey(self, 5, 1), -1);
    EXPECT_EQ(Calls::AddKey(self, 3, 1), 3);
    EXPECT_TRUE(runtime.Raised().empty());
}

TEST_F(AnimationCurveInternalCalls, WrapModesCrossAsScriptingCodes)
{
    ScriptingWrapper* self = MakeCurve({Keyframe(0, 0), Keyframe(1, 1)});
    EXPECT_EQ(Calls::get_preWrapMode(self), 8);
    EXPECT_EQ(Calls::get_postWrapMode(self), 8);
    const struct
    {
        int code;
        int readBack;
    } cases[] = {{2, 2}, {4, 4}, {0, 0}, {1, 8}, {8, 8}, {-3, 8}};
    for (const auto& c : cases)
    {
        Calls::set_preWrapMode(self, c.code);
        Calls::set_postWrapMode(self, c.code);
        EXPECT_EQ(Calls::get_preWrapMode(self), c.readBack) << c.code;
        EXPECT_EQ(Calls::get_postWrapMode(self), c.readBack) << c.code;
    }
    Calls::set_postWrapMode(self, 2);
    EXPECT_FLOAT_EQ(Calls::Evaluate(self, 1.25f), Calls::Evaluate(self, 0.25f)) << "repeat after the change";
}
} // namespace
