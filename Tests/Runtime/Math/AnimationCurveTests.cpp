#include "Runtime/Math/AnimationCurve.h"

#include "Tests/Runtime/Math/TransferTestVisitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    return curve;
}

// (0, 0) to (1, 1) with zero slopes: the smoothstep shape.
AnimationCurve SmoothStep()
{
    return MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)});
}

TEST(AnimationCurve, NewCurveDefaults)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.GetPreInfinity(), 8);
    EXPECT_EQ(curve.GetPostInfinity(), 8);
    EXPECT_EQ(curve.GetRotationOrder(), 4);
    EXPECT_EQ(curve.GetCache().index, 0);
    EXPECT_EQ(curve.GetCache().time, kInf);
    EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(kInf, -kInf));
}

TEST(AnimationCurve, AddKeyKeepsTimesSortedAndDistinct)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 1.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 2.0f)), 2);
    EXPECT_EQ(curve.AddKey(Keyframe(1.5f, 5.0f)), 2);

    curve.Evaluate(0.5f);
    ASSERT_NE(curve.GetCache().time, kInf);
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 9.0f)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f) << "a refused key changes nothing";
    EXPECT_EQ(curve.GetCache().time, kInf) << "but the caches are invalidated";
}

TEST(AnimationCurve, AddKeyGrowth)
{
    AnimationCurve curve;
    size_t expectedCapacity[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i)
    {
        curve.AddKey(Keyframe(float(i), 0.0f));
        EXPECT_EQ(curve.GetKeys().capacity(), expectedCapacity[i]) << i;
    }
}

TEST(AnimationCurve, FindIndex)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 0), Keyframe(2, 0), Keyframe(3, 0)});
    struct Case
    {
        float time;
        int expected;
    } cases[] = {{0.0f, -1}, {3.0f, -1}, {-1.0f, -1}, {4.0f, -1}, {0.5f, 0}, {1.0f, 0}, {1.5f, 1}, {2.9f, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(curve.FindIndex(c.time), c.expected) << c.time;
    EXPECT_EQ(MakeCurve({Keyframe(0, 0)}).FindIndex(0.0f), -1);
}

TEST(AnimationCurve, FindIndexWithHint)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Keyframe(float(i), 0.0f));
    struct Case
    {
        int hint;
        float time;
        int expected;
    } cases[] = {
        {2, 2.5f, 2}, {2, 3.5f, 3},  {2, 4.5f, 4}, {2, 8.5f, 8},  {5, 4.5f, 4},  {5, 2.5f, 2},
        {5, 0.5f, 0}, {-1, 6.5f, 6}, {8, 9.5f, 8}, {0, -3.0f, 0}, {1, 20.0f, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curve.FindIndexWithHint(c.hint, c.time), c.expected) << c.hint << " " << c.time;
}

TEST(AnimationCurve, WrapCodes)
{
    struct Case
    {
        int scripting, internal, readBack;
    } cases[] = {{2, 1, 2}, {4, 0, 4}, {0, 3, 0}, {1, 2, 8}, {8, 2, 8}, {-7, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = SmoothStep();
        curve.Evaluate(0.5f);
        curve.SetPostInfinity(c.scripting);
        curve.SetPreInfinity(c.scripting);
        EXPECT_EQ(curve.GetPostInfinityInternal(), c.internal);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.internal);
        EXPECT_EQ(curve.GetPostInfinity(), c.readBack);
        EXPECT_EQ(curve.GetCache().time, kInf);
        EXPECT_EQ(WrapModeFromScripting(c.scripting), c.internal);
        EXPECT_EQ(WrapModeToScripting(c.internal), c.readBack);
    }
}

TEST(AnimationCurve, RemoveKeysAndNonFiniteKeys)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)});
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
    curve.RemoveKeys(5, 9); // out of range: nothing
    EXPECT_EQ(curve.GetKeyCount(), 2);

    Keyframe keys[5] = {Keyframe(0, 0), Keyframe(1, kNaN), Keyframe(2, 2, kInf, kInf), Keyframe(kInf, 3),
                        Keyframe(4, -kInf)};
    curve.AssignKeys(keys, 5);
    curve.RemoveNonFiniteKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f) << "a stepped key (infinite slopes) stays";
}

TEST(AnimationCurve, ScaleAndOffset)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0, 2, 2), Keyframe(1, 1, 2, 2)});
    float before = curve.Evaluate(0.5f);
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), before) << "the shape stretches, the values stay";
    curve.ScaleValue(3.0f);
    EXPECT_EQ(curve.GetKey(1).value, 3.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 3.0f);
    curve.OffsetValue(1.0f);
    curve.OffsetTime(-1.0f);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(0).time, -1.0f);
}

TEST(AnimationCurveEvaluate, SmoothStepShape)
{
    AnimationCurve curve = SmoothStep();
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(curve.EvaluateWithoutCache(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(curve.EvaluateClamp(0.25f), 0.15625f);
}

TEST(AnimationCurveEvaluate, PostWrapModes)
{
    struct Case
    {
        int scriptingMode;
        float time;
        float expectedAt;
    } cases[] = {
        {2, 1.25f, 0.25f},                                       // repeat
        {2, 1.0f, 0.0f},   {2, 3.25f, 0.25f}, {4, 1.25f, 0.75f}, // ping-pong
        {4, 1.0f, 1.0f},   {4, 2.25f, 0.25f}, {0, 1.25f, 0.25f}, // default wraps as repeat
        {8, 5.0f, 1.0f},                                         // clamp
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = SmoothStep();
        curve.SetPostInfinity(c.scriptingMode);
        float expected = SmoothStep().EvaluateWithoutCache(c.expectedAt);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 1e-5f) << c.scriptingMode << " at " << c.time;
        // Without a cache the last key's time counts as inside the curve.
        if (c.time != 1.0f)
            EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), expected, 1e-5f) << c.scriptingMode << " at " << c.time;
        else
            EXPECT_EQ(curve.EvaluateWithoutCache(c.time), 1.0f) << c.scriptingMode;
    }
}

TEST(AnimationCurveEvaluate, PreWrapModes)
{
    struct Case
    {
        int scriptingMode;
        float time;
        float expectedAt;
    } cases[] = {{2, -0.75f, 0.25f}, {4, -0.25f, 0.25f}, {8, -5.0f, 0.0f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = SmoothStep();
        curve.SetPreInfinity(c.scriptingMode);
        float expected = SmoothStep().EvaluateWithoutCache(c.expectedAt);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 1e-5f) << c.scriptingMode << " at " << c.time;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), expected, 1e-5f) << c.scriptingMode << " at " << c.time;
    }
}

TEST(AnimationCurveEvaluate, PreClampCacheCoversTheNextSample)
{
    AnimationCurve curve = SmoothStep();
    EXPECT_EQ(curve.Evaluate(-5.0f), 0.0f);
    EXPECT_EQ(curve.GetCache().time, -1005.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
    // A cache hit at -4 is seen by tampering the cached constant.
    AnimationCurve::Cache cache = curve.GetCache();
    cache.coeff[3] = 42.0f;
    EXPECT_EQ(curve.Evaluate(-4.0f, &cache), 42.0f);
}

TEST(AnimationCurveEvaluate, RepeatCachesTheShiftedSegment)
{
    AnimationCurve curve = SmoothStep();
    curve.SetPostInfinity(2);
    curve.Evaluate(1.25f);
    EXPECT_EQ(curve.GetCache().time, 1.0f);
    EXPECT_EQ(curve.GetCache().timeEnd, 2.0f);
}

TEST(AnimationCurveEvaluate, SteppedSegments)
{
    AnimationCurve stepped = MakeCurve({Keyframe(0, 0, 0, kInf), Keyframe(1, 1, 0, 0)});
    EXPECT_EQ(stepped.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(stepped.EvaluateWithoutCache(0.99f), 0.0f);
    AnimationCurve steppedIn = MakeCurve({Keyframe(0, 3, 0, 0), Keyframe(1, 1, kInf, 0)});
    EXPECT_EQ(steppedIn.Evaluate(0.5f), 3.0f);
    AnimationCurve negative = MakeCurve({Keyframe(0, 0, 0, -kInf), Keyframe(1, 1, 0, 0)});
    EXPECT_NE(negative.Evaluate(0.5f), 0.0f) << "-infinity does not step";
}

TEST(AnimationCurveEvaluate, VeryShortSegmentStaysFinite)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f, 1, 1), Keyframe(1e-6f, 1.0f, 1, 1)});
    EXPECT_TRUE(std::isfinite(curve.Evaluate(5e-7f)));
    EXPECT_TRUE(std::isfinite(curve.EvaluateWithoutCache(5e-7f)));
    EXPECT_TRUE(std::isfinite(curve.EvaluateClamp(5e-7f)));
}

TEST(AnimationCurveEvaluate, OneKeyAndEmptyCurves)
{
    AnimationCurve one = MakeCurve({Keyframe(3.0f, 7.0f)});
    one.SetPreInfinity(2);
    one.SetPostInfinity(4);
    for (float t : {-100.0f, 3.0f, 100.0f})
    {
        EXPECT_EQ(one.Evaluate(t), 7.0f);
        EXPECT_EQ(one.EvaluateWithoutCache(t), 7.0f);
    }
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve().EvaluateWithoutCache(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve().EvaluateClamp(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurveQuaternion().Evaluate(1.0f), Quaternionf(0, 0, 0, 0)) << "zero, not the identity";
    EXPECT_EQ(AnimationCurveVector3().Evaluate(1.0f), Vector3f(0, 0, 0));
}

TEST(AnimationCurveEvaluate, NonFiniteRangeGivesZero)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 5), Keyframe(kInf, 6)});
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(kNaN), 0.0f);
    AnimationCurve finite = SmoothStep();
    finite.SetPostInfinity(2);
    finite.SetPreInfinity(2);
    // NaN and infinite sample times must not index outside the keys.
    finite.Evaluate(kNaN);
    finite.Evaluate(kInf);
    finite.Evaluate(-kInf);
    finite.EvaluateWithoutCache(kNaN);
    finite.EvaluateWithoutCache(kInf);
}

TEST(AnimationCurveEvaluate, NeighbourSearchRebuildsOncePerSegment)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(0.25f, 1.0f), Keyframe(0.5f, 0.0f)});
    AnimationCurve::Cache cache;
    float first = curve.Evaluate(0.1f, &cache);
    EXPECT_EQ(cache.index, 0);
    // Tamper the cached constant: a hit at 0.2 shows it, a rebuild would not.
    cache.coeff[3] += 10.0f;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f, &cache), curve.EvaluateWithoutCache(0.2f) + 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.3f, &cache), curve.EvaluateWithoutCache(0.3f));
    EXPECT_EQ(cache.index, 1);
    EXPECT_EQ(cache.time, 0.25f);
    EXPECT_FLOAT_EQ(first, curve.EvaluateWithoutCache(0.1f));
}

TEST(AnimationCurveEvaluate, ClampIgnoresWrapModes)
{
    AnimationCurve curve = SmoothStep();
    curve.SetPostInfinity(2);
    curve.SetPreInfinity(4);
    EXPECT_EQ(curve.EvaluateClamp(5.0f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamp(-5.0f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f);
}

TEST(AnimationCurveEvaluate, VectorAndQuaternionStepPerForm)
{
    AnimationCurveVector3 vector;
    vector.AddKey(KeyframeT<Vector3f>(0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    vector.AddKey(KeyframeT<Vector3f>(1, Vector3f(1, 1, 1)));
    Vector3f v = vector.Evaluate(0.5f);
    EXPECT_EQ(v.x, 0.0f) << "x is stepped";
    EXPECT_FLOAT_EQ(v.y, 0.5f);

    AnimationCurveQuaternion rotation;
    rotation.AddKey(
        KeyframeT<Quaternionf>(0, Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, kInf, 0)));
    rotation.AddKey(KeyframeT<Quaternionf>(1, Quaternionf(1, 1, 1, 1)));
    Quaternionf q = rotation.Evaluate(0.5f);
    EXPECT_EQ(q, Quaternionf(0, 0, 0, 0)) << "a quaternion segment steps as a whole";
    EXPECT_EQ(rotation.EvaluateWithoutCache(0.5f), Quaternionf(0, 0, 0, 0));

    Quaternionf slope(0, 0, 0, 0);
    ApplySteppedSlope(rotation.GetKey(0), rotation.GetKey(1), slope);
    EXPECT_EQ(slope.z, kInf);
    EXPECT_EQ(slope.x, 0.0f) << "the slope rule is per component";
}

TEST(AnimationCurve, TransferLayoutAndRoundTrip)
{
    transfer_test::RecordingTransfer recorder;
    AnimationCurve curve = SmoothStep();
    curve.Transfer(recorder);
    const char* expected[] = {"m_Curve : Array",
                              "  data : Keyframe",
                              "    time : float",
                              "    value : float",
                              "    inSlope : float",
                              "    outSlope : float",
                              "align",
                              "m_PreInfinity : int",
                              "m_PostInfinity : int",
                              "m_RotationOrder : int"};
    ASSERT_EQ(recorder.lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(recorder.lines[i], expected[i]);

    transfer_test::RecordingTransfer vectorRecorder;
    AnimationCurveVector3 vectorCurve;
    vectorCurve.Transfer(vectorRecorder);
    EXPECT_EQ(vectorRecorder.lines[3], "    value : Vector3f");

    curve.SetPostInfinity(4);
    transfer_test::StreamWriteTransfer writer;
    curve.Transfer(writer);
    EXPECT_EQ(writer.bytes.size(), 4u + 2u * 16u + 12u);
    AnimationCurve read;
    read.Evaluate(0.5f);
    transfer_test::StreamReadTransfer reader(writer.bytes.data(), writer.bytes.size());
    read.Transfer(reader);
    EXPECT_FALSE(reader.failed);
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetPostInfinity(), 4);
    EXPECT_EQ(read.GetCache().time, kInf) << "reading invalidates the caches";
    EXPECT_FLOAT_EQ(read.Evaluate(0.25f), 0.15625f);
}

TEST(AnimationCurve, ReaderRefusesImpossibleKeyCounts)
{
    struct Case
    {
        int32_t count;
    } cases[] = {{-1}, {INT32_MIN}, {1000000}, {100}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(4 + 12 + 16);
        std::memcpy(bytes.data(), &c.count, 4);
        AnimationCurve curve;
        transfer_test::StreamReadTransfer reader(bytes.data(), bytes.size());
        curve.Transfer(reader);
        EXPECT_TRUE(reader.refusedArrayCount) << c.count;
        EXPECT_EQ(curve.GetKeyCount(), 0) << c.count;
        EXPECT_EQ(curve.GetKeys().capacity(), 0u) << "refused before any resize";
        EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
    }
}

TEST(AnimationCurve, CopiesOwnTheirKeys)
{
    AnimationCurve a = SmoothStep();
    AnimationCurve b(a);
    AnimationCurve c;
    c = a;
    a.RemoveKeys(0, 2);
    EXPECT_EQ(b.GetKeyCount(), 2);
    EXPECT_EQ(c.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(b.Evaluate(0.5f), 0.5f);
}
} // namespace
