#include "Runtime/Math/CurveKeyUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    return curve;
}

TEST(CurveKeyUtilities, ComponentCounts)
{
    EXPECT_EQ(CurveValueComponentCount<float>(), 1);
    EXPECT_EQ(CurveValueComponentCount<Vector3f>(), 3);
    EXPECT_EQ(CurveValueComponentCount<Quaternionf>(), 4);
}

TEST(CurveKeyUtilities, HermiteSegmentMatchesTheCurve)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0, 0, 2), Keyframe(2, 1, -1, 0)});
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f})
        EXPECT_FLOAT_EQ(HermiteInterpolateSegment(curve.GetKey(0), curve.GetKey(1), t), curve.EvaluateWithoutCache(t));
    Keyframe same(1, 5, 3, 3);
    EXPECT_EQ(HermiteInterpolateSegment(same, same, 1.0f), 5.0f) << "a zero-length segment is its left key";
}

TEST(CurveKeyUtilities, SegmentKeyAtTime)
{
    struct Case
    {
        Keyframe lhs, rhs;
        float time;
        Keyframe expected;
    } cases[] = {
        {Keyframe(0, 0), Keyframe(1, 1), 0.5f, Keyframe(0.5f, 0.5f, 1.5f, 1.5f)},
        {Keyframe(0, 0), Keyframe(1, 1), 1.000005f, Keyframe(1.000005f, 1.0f, 0.0f, 0.0f)}, // still interpolated
        {Keyframe(0, 0), Keyframe(1, 1), 1.1f, Keyframe(1.1f, 1.0f, 0.0f, 0.0f)},
        {Keyframe(0, 0), Keyframe(1, 1), -0.1f, Keyframe(-0.1f, 0.0f, 0.0f, 0.0f)},
        {Keyframe(0, 2), Keyframe(1, 2), 0.3f, Keyframe(0.3f, 2.0f, 0.0f, 0.0f)}, // flat: a copy of lhs
        {Keyframe(0, 0), Keyframe(1e-7f, 1), 5e-8f, Keyframe(5e-8f, 0.5f, 5729578.0f, 5729578.0f)},
        {Keyframe(0, 3, 0, kInf), Keyframe(1, 1), 0.5f, Keyframe(0.5f, 3.0f, kInf, kInf)},
    };
    for (const Case& c : cases)
    {
        Keyframe k = SegmentKeyAtTime(c.lhs, c.rhs, c.time);
        EXPECT_FLOAT_EQ(k.time, c.expected.time);
        EXPECT_NEAR(k.value, c.expected.value, 1e-4f) << c.time;
        const float tolerance = 1e-4f * std::max(1.0f, std::fabs(c.expected.inSlope));
        if (std::isinf(c.expected.inSlope))
            EXPECT_EQ(k.inSlope, c.expected.inSlope) << c.time;
        else
            EXPECT_NEAR(k.inSlope, c.expected.inSlope, tolerance) << c.time;
        EXPECT_EQ(k.outSlope, k.inSlope);
    }
}

TEST(CurveKeyUtilities, FitSegmentTangentsRecoversSlopes)
{
    Keyframe lhs(1, 2, 0, 3);
    Keyframe rhs(3, -1, -2, 0);
    const float sA = 0.25f, sB = 0.7f;
    float a = HermiteInterpolateSegment(lhs, rhs, 1 + 2 * sA);
    float b = HermiteInterpolateSegment(lhs, rhs, 1 + 2 * sB);
    Keyframe fitL = lhs, fitR = rhs;
    fitL.outSlope = 0;
    fitR.inSlope = 0;
    FitSegmentTangents(fitL, fitR, a, b, sA, sB);
    EXPECT_NEAR(fitL.outSlope, 3.0f, 1e-4f);
    EXPECT_NEAR(fitR.inSlope, -2.0f, 1e-4f);
    Keyframe flatL(1, 0, 0, 7), flatR(1, 1, 7, 0);
    FitSegmentTangents(flatL, flatR, 0.0f, 0.0f, sA, sB);
    EXPECT_EQ(flatL.outSlope, 0.0f);
    EXPECT_EQ(flatR.inSlope, 0.0f);
}

TEST(CurveKeyUtilities, SmoothWithBiasWrapsAround)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)});
    SmoothKeyTangentWithBias(curve, 0, 0.0f);
    // Key 1 is both the previous (second-to-last) and the next key of key 0.
    EXPECT_FLOAT_EQ(curve.GetKey(0).inSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    SmoothKeyTangentWithBias(curve, 1, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, 1.0f) << "bias 1 takes the incoming slope";
    SmoothAllKeyTangents(curve);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, -1.0f);
}

TEST(CurveKeyUtilities, AddLoopEndKey)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 2, 0, 5), Keyframe(1, 4)});
    AddLoopEndKey(curve, 2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, 2.0f);
    // Key 0's neighbours are key 1 (previous, second-to-last) and key 1 (next).
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 0.5f * (2.0f - 4.0f) / (0.0f - 1.0f) + 0.5f * (4.0f - 2.0f));

    AnimationCurve existing = MakeCurve({Keyframe(0, 2, 0, 5), Keyframe(1, 4, 9, 9)});
    AddLoopEndKey(existing, 1.0f);
    EXPECT_EQ(existing.GetKeyCount(), 2) << "a key at that time exists";
    EXPECT_NE(existing.GetKey(1).inSlope, 9.0f) << "but the ends are smoothed again";
    AnimationCurve empty;
    AddLoopEndKey(empty, 1.0f);
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(CurveKeyUtilities, LastKeyQuaternionContinuity)
{
    AnimationCurveQuaternion curve;
    curve.AddKey(KeyframeT<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(KeyframeT<Quaternionf>(1, Quaternionf(0, 0, 0, -1)));
    EnsureLastKeyQuaternionContinuity(curve);
    EXPECT_EQ(curve.GetKey(1).value, Quaternionf(0, 0, 0, 1));
}

TEST(CurveKeyUtilities, LinearTangents)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(2, 4), Keyframe(3, 1)});
    SetAllLinearTangents(curve);
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, -3.0f);
    EXPECT_EQ(curve.GetKey(2).inSlope, -3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    SetSegmentLinearTangent(curve, 5); // out of range: nothing
}

TEST(CurveKeyUtilities, MergeIntoEmptyTarget)
{
    AnimationCurve source = MakeCurve({Keyframe(0, 1, 0, 2), Keyframe(1, 3, 4, 0)});
    source.SetPostInfinity(2);
    AnimationCurveVector3 target;
    MergeComponentCurve(source, 1, target, Vector3f(5, 5, 5));
    ASSERT_EQ(target.GetKeyCount(), 2);
    EXPECT_EQ(target.GetKey(0).value, Vector3f(5, 1, 5));
    EXPECT_EQ(target.GetKey(0).outSlope, Vector3f(0, 2, 0));
    EXPECT_EQ(target.GetKey(1).inSlope, Vector3f(0, 4, 0));
    EXPECT_EQ(target.GetPostInfinity(), 8) << "only component 0 copies the wrap modes";
    MergeComponentCurve(source, 0, target, Vector3f(5, 5, 5));
    EXPECT_EQ(target.GetPostInfinity(), 2);
    EXPECT_EQ(target.GetKey(1).value, Vector3f(3, 3, 5));
}

TEST(CurveKeyUtilities, MergeAddsKeysOnlyWhereNeeded)
{
    AnimationCurveVector3 target;
    target.AddKey(KeyframeT<Vector3f>(0, Vector3f(0, 0, 0)));
    target.AddKey(KeyframeT<Vector3f>(1, Vector3f(2, 2, 2)));
    AnimationCurve near = MakeCurve({Keyframe(1e-6f, 7), Keyframe(1.0f - 1e-6f, 8)});
    MergeComponentCurve(near, 2, target, Vector3f(0, 0, 0));
    EXPECT_EQ(target.GetKeyCount(), 2) << "source times within 2e-6 of target keys add none";
    EXPECT_EQ(target.GetKey(0).value.z, 7.0f);
    EXPECT_EQ(target.GetKey(1).value.z, 8.0f);

    AnimationCurve middle = MakeCurve({Keyframe(0.5f, 9)});
    MergeComponentCurve(middle, 1, target, Vector3f(0, 0, 0));
    ASSERT_EQ(target.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(target.GetKey(1).value.x, 1.0f) << "the new key lies on the old shape";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.GetKey(i).value.y, 9.0f) << "a one-key source is constant";
}

TEST(CurveKeyUtilities, ClipCurve)
{
    AnimationCurve source = MakeCurve({Keyframe(1, 0), Keyframe(2, 1), Keyframe(3, 0)});
    AnimationCurve destination = MakeCurve({Keyframe(0, 42)});
    EXPECT_FALSE(ClipCurve(source, destination, 1.5f, 1.5005f));
    EXPECT_EQ(destination.GetKey(0).value, 42.0f) << "untouched";
    EXPECT_FALSE(ClipCurve(AnimationCurve(), destination, 0.0f, 1.0f));

    ASSERT_TRUE(ClipCurve(source, destination, 0.0f, 2.5f));
    ASSERT_EQ(destination.GetKeyCount(), 3);
    EXPECT_EQ(destination.GetKey(0).time, 1.0f) << "first - begin";
    EXPECT_EQ(destination.GetKey(1).time, 2.0f);
    EXPECT_EQ(destination.GetKey(2).time, 2.5f);
    EXPECT_FLOAT_EQ(destination.GetKey(2).value, source.EvaluateWithoutCache(2.5f));

    ASSERT_TRUE(ClipCurve(source, destination, 1.5f, 3.0f));
    ASSERT_EQ(destination.GetKeyCount(), 3);
    EXPECT_EQ(destination.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(destination.GetKey(0).value, source.EvaluateWithoutCache(1.5f));
    EXPECT_EQ(destination.GetKey(2).time, 1.5f);

    AnimationCurveQuaternion rotation;
    rotation.AddKey(KeyframeT<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeT<Quaternionf>(1, Quaternionf(0, 1, 0, 0)));
    AnimationCurveQuaternion clipped;
    EXPECT_TRUE(ClipCurve(rotation, clipped, 0.25f, 0.75f));
    EXPECT_EQ(clipped.GetKeyCount(), 2);
}
} // namespace
