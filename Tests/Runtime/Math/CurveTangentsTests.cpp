#include "Runtime/Math/CurveTangents.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Rotations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    return curve;
}

AnimationCurve Peak()
{
    return MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)});
}

TEST(CurveTangents, SmoothKeyTangent)
{
    struct Case
    {
        int index;
        float slope;
    } cases[] = {{0, 1.0f}, {1, 0.0f}, {2, -1.0f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = Peak();
        curve.Evaluate(0.5f);
        SmoothKeyTangent(curve, c.index);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).inSlope, c.slope) << c.index;
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).outSlope, c.slope) << c.index;
        EXPECT_EQ(curve.GetCache().time, std::numeric_limits<float>::infinity());
    }
    AnimationCurve one = MakeCurve({Keyframe(0, 3, 7, 7)});
    SmoothKeyTangent(one, 0);
    EXPECT_EQ(one.GetKey(0).inSlope, 7.0f) << "nothing for a single key";
}

TEST(CurveTangents, SmoothTangentsWeights)
{
    struct Case
    {
        float weight, slope;
    } cases[] = {{1.0f, 1.0f}, {-1.0f, -1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = Peak();
        SmoothTangents(curve, 1, c.weight);
        EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, c.slope) << c.weight;
    }
    AnimationCurve ends = Peak();
    SmoothTangents(ends, 0, 1.0f);
    EXPECT_FLOAT_EQ(ends.GetKey(0).outSlope, 1.0f) << "end keys ignore the weight";
}

TEST(CurveTangents, SmoothKeyTangentClamped)
{
    AnimationCurve peak = Peak();
    SmoothKeyTangentClamped(peak, 1, 0.0f);
    EXPECT_EQ(peak.GetKey(1).outSlope, 0.0f) << "extremum";
    AnimationCurve rising = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2)});
    SmoothKeyTangentClamped(rising, 1, 0.0f);
    EXPECT_FLOAT_EQ(rising.GetKey(1).outSlope, 1.0f);
    SmoothKeyTangentClamped(rising, 0, 0.0f);
    EXPECT_EQ(rising.GetKey(0).outSlope, 0.0f) << "end keys are flat";
    AnimationCurve uneven = MakeCurve({Keyframe(0, 0), Keyframe(1, 0.1f), Keyframe(2, 2)});
    SmoothKeyTangentClamped(uneven, 1, 0.0f);
    EXPECT_GT(uneven.GetKey(1).outSlope, 0.0f);
    EXPECT_LT(uneven.GetKey(1).outSlope, 1.05f) << "limited next to the shallow side";
}

TEST(CurveTangents, AddKeySmoothTangents)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(2, 0)});
    EXPECT_EQ(AddKeySmoothTangents(curve, 2.0f, 5.0f), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 0.0f);

    AnimationCurve line = MakeCurve({Keyframe(0, 0), Keyframe(2, 4)});
    EXPECT_EQ(AddKeySmoothTangents(line, 1.0f, 2.0f), 1);
    EXPECT_FLOAT_EQ(line.GetKey(1).outSlope, 2.0f) << "the smooth slope of its neighbours' values";
    EXPECT_FLOAT_EQ(line.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(line.GetKey(2).inSlope, 2.0f);

    AnimationCurve empty;
    EXPECT_EQ(AddKeySmoothTangents(empty, 1.0f, 3.0f), 0);
    EXPECT_EQ(empty.GetKey(0).outSlope, 0.0f);
}

TEST(CurveTangents, MoveKey)
{
    struct Case
    {
        Keyframe moved;
        int expectedIndex;
        float expectedTime;
    } cases[] = {
        {Keyframe(1.5f, 9), 1, 1.5f},         {Keyframe(2.5f, 9), 2, 2.5f},
        {Keyframe(5.0f, 9), 3, 5.0f},         // outside the remaining range
        {Keyframe(2.000005f, 9), 1, 1.0f},    // within 1e-5 of key 2: keeps its old time
        {Keyframe(3.0f - 5e-6f, 9), 1, 1.0f}, // near the last key
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)});
        int index = MoveKey(curve, 1, c.moved);
        EXPECT_EQ(index, c.expectedIndex) << c.moved.time;
        ASSERT_GE(index, 0);
        EXPECT_EQ(curve.GetKey(index).time, c.expectedTime) << c.moved.time;
        EXPECT_EQ(curve.GetKey(index).value, 9.0f) << "the value changes in every case";
        EXPECT_EQ(curve.GetKeyCount(), 4);
    }
}

TEST(CurveTangents, MoveKeySimple)
{
    AnimationCurve curve = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2)});
    EXPECT_EQ(MoveKeySimple(curve, 1, Keyframe(1.5f, 5)), 1);
    EXPECT_EQ(curve.GetKey(1).time, 1.5f);
    EXPECT_EQ(MoveKeySimple(curve, 1, Keyframe(3.0f, 6)), 2);
    EXPECT_EQ(curve.GetKey(2).value, 6.0f);
    EXPECT_EQ(MoveKeySimple(curve, 0, Keyframe(-1.0f, 7)), 0) << "no left neighbour counts as satisfied";
}

TEST(CurveTangents, HermiteBasis)
{
    double h00, h10, h11, h01;
    HermiteBasis(0.5, h00, h10, h11, h01);
    EXPECT_DOUBLE_EQ(h00, 0.5);
    EXPECT_DOUBLE_EQ(h10, 0.125);
    EXPECT_DOUBLE_EQ(h11, -0.125);
    EXPECT_DOUBLE_EQ(h01, 0.5);
}

TEST(CurveTangents, QuaternionToComponentCurves)
{
    AnimationCurveQuaternion rotation;
    rotation.AddKey(
        KeyframeT<Quaternionf>(0, Quaternionf(1, 2, 3, 4), Quaternionf(5, 6, 7, 8), Quaternionf(9, 10, 11, 12)));
    rotation.AddKey(KeyframeT<Quaternionf>(1, Quaternionf(-1, -2, -3, -4)));
    rotation.SetPostInfinity(4);
    rotation.SetRotationOrder(2);
    AnimationCurve x, y, z, w;
    AnimationCurve* curves[4] = {&x, &y, &z, &w};
    QuaternionCurveToComponentCurves(rotation, curves);
    for (int c = 0; c < 4; ++c)
    {
        ASSERT_EQ(curves[c]->GetKeyCount(), 2);
        EXPECT_EQ(curves[c]->GetKey(0).value, float(c + 1));
        EXPECT_EQ(curves[c]->GetKey(0).inSlope, float(c + 5));
        EXPECT_EQ(curves[c]->GetKey(0).outSlope, float(c + 9));
        EXPECT_EQ(curves[c]->GetKey(1).value, -float(c + 1));
        EXPECT_EQ(curves[c]->GetPostInfinity(), 4);
        EXPECT_EQ(curves[c]->GetRotationOrder(), 2);
    }

    AnimationCurveVector3 position;
    position.AddKey(KeyframeT<Vector3f>(0, Vector3f(1, 2, 3)));
    AnimationCurve* three[3] = {&x, &y, &z};
    Vector3CurveToComponentCurves(position, three);
    EXPECT_EQ(z.GetKeyCount(), 1);
    EXPECT_EQ(z.GetKey(0).value, 3.0f);
}

TEST(CurveTangents, ContinuityFlipsTheMiddleKey)
{
    AnimationCurveQuaternion rotation;
    rotation.AddKey(KeyframeT<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(
        KeyframeT<Quaternionf>(1, Quaternionf(0, 0, 0, -1), Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 3)));
    rotation.AddKey(KeyframeT<Quaternionf>(2, Quaternionf(0, 0, 0, 1)));
    AnimationCurveQuaternion smooth = rotation;
    QuaternionCurveEnsureContinuity(rotation);
    EXPECT_EQ(rotation.GetKey(1).value, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(rotation.GetKey(1).inSlope.w, -2.0f);
    EXPECT_EQ(rotation.GetKey(0).value, Quaternionf(0, 0, 0, 1));

    QuaternionCurveEnsureContinuitySmooth(smooth);
    EXPECT_EQ(smooth.GetKey(1).value, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(smooth.GetKey(1).inSlope.w, 0.0f) << "tangents recomputed";

    AnimationCurve x = MakeCurve({Keyframe(0, 0), Keyframe(1, 0), Keyframe(2, 0)});
    AnimationCurve y = x, z = x;
    AnimationCurve w = MakeCurve({Keyframe(0, 1), Keyframe(1, -1), Keyframe(2, 1)});
    EnsureQuaternionContinuity(&x, &y, &z, &w);
    EXPECT_EQ(w.GetKey(1).value, 1.0f);
    EXPECT_EQ(w.GetKey(1).outSlope, 0.0f);
    AnimationCurve shorter = MakeCurve({Keyframe(0, -1)});
    EnsureQuaternionContinuity(&x, &y, &z, &shorter);
    EXPECT_EQ(shorter.GetKey(0).value, -1.0f) << "different key counts: nothing";
    EnsureQuaternionContinuity(&x, nullptr, &z, &w);
}

TEST(CurveTangents, EulerSlopeCrossesTheSeamTheShortWay)
{
    const RotationOrder order = kOrderZXY;
    const Quaternionf at179 = EulerToQuaternion(Vector3f(0, 0, 179.0f * math::kDegToRad), order);
    const Quaternionf atMinus179 = EulerToQuaternion(Vector3f(0, 0, -179.0f * math::kDegToRad), order);
    AnimationCurveQuaternion rotation;
    // inSlope chosen so that value + inSlope * dtIn / 3 is the -179 degree rotation.
    const float dt = 1.0f;
    Quaternionf inSlope = (atMinus179 - at179) * (3.0f / dt);
    rotation.AddKey(KeyframeT<Quaternionf>(0, EulerToQuaternion(Vector3f(0, 0, 0), order)));
    rotation.AddKey(KeyframeT<Quaternionf>(dt, at179, inSlope, Quaternionf(0, 0, 0, 0)));
    AnimationCurve x, y, z;
    QuaternionCurveToEulerCurves(rotation, x, y, z);
    ASSERT_EQ(z.GetKeyCount(), 2);
    EXPECT_NEAR(z.GetKey(1).value, 179.0f, 1e-3f);
    EXPECT_NEAR(z.GetKey(1).inSlope, 2.0f * 3.0f / dt, 1e-2f) << "+2 degrees, not -358";
}

TEST(CurveTangents, OneKeyQuaternionCurveToEuler)
{
    AnimationCurveQuaternion rotation;
    rotation.AddKey(
        KeyframeT<Quaternionf>(0.5f, Quaternionf(0, 0, 0, 1), Quaternionf(1, 1, 1, 1), Quaternionf(1, 1, 1, 1)));
    AnimationCurve x, y, z;
    QuaternionCurveToEulerCurves(rotation, x, y, z);
    ASSERT_EQ(x.GetKeyCount(), 1);
    EXPECT_EQ(x.GetKey(0).time, 0.5f);
    EXPECT_EQ(x.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(y.GetKey(0).outSlope, 0.0f);
}

TEST(CurveTangents, EulerCurvesRoundTrip)
{
    AnimationCurve x = MakeCurve({Keyframe(0, 0), Keyframe(1, 30)});
    AnimationCurve y = MakeCurve({Keyframe(0, 10), Keyframe(0.5f, 20)});
    AnimationCurve z = MakeCurve({Keyframe(0, -40), Keyframe(1, 60)});
    AnimationCurveQuaternion rotation;
    EulerCurvesToQuaternionCurve(x, y, z, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 3) << "the union of the key times";
    EXPECT_EQ(rotation.GetKey(1).time, 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        float t = rotation.GetKey(i).time;
        Quaternionf expected = EvaluateEulerCurves(x, y, z, t);
        EXPECT_NEAR(std::fabs(Dot(rotation.GetKey(i).value, expected)), 1.0f, 1e-5f) << t;
    }
    EXPECT_EQ(rotation.GetKey(0).inSlope, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(rotation.GetKey(2).outSlope, Quaternionf(0, 0, 0, 0));
    Quaternionf mid = rotation.Evaluate(0.25f);
    Quaternionf direct = EvaluateEulerCurves(x, y, z, 0.25f);
    EXPECT_NEAR(std::fabs(Dot(Normalize(mid), direct)), 1.0f, 1e-3f);
}
} // namespace
