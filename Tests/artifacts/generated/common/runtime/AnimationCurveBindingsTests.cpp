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
