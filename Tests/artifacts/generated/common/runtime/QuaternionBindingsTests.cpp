#include "artifacts/generated/common/runtime/QuaternionBindings.gen.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Vector3f.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
TEST(QuaternionBindings, TableNamesInOrder)
{
    const char* expected[] = {"INTERNAL_CALL_Inverse",
                              "INTERNAL_CALL_Lerp",
                              "INTERNAL_CALL_LerpUnclamped",
                              "INTERNAL_CALL_Slerp",
                              "INTERNAL_CALL_SlerpUnclamped",
                              "INTERNAL_CALL_FromToRotation",
                              "INTERNAL_CALL_LookRotation",
                              "INTERNAL_CALL_Internal_FromEulerRad",
                              "INTERNAL_CALL_Internal_ToEulerRad",
                              "INTERNAL_CALL_AngleAxis",
                              "INTERNAL_CALL_AxisAngle",
                              "INTERNAL_CALL_Internal_ToAxisAngleRad"};
    ASSERT_EQ(QuaternionBindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::string(QuaternionBindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Quaternion::") + expected[i]);
}

TEST(QuaternionBindings, ZeroForwardLogsOncePlainAndGivesIdentity)
{
    orvix::test::LogMessageRecorder recorder;
    Quaternionf out(9, 9, 9, 9);
    QuaternionBindings::INTERNAL_CALL_LookRotation(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &out);
    EXPECT_EQ(out, Quaternionf::identity());
    auto messages = recorder.Messages();
    ASSERT_EQ(recorder.CountContaining("Look rotation viewing vector is zero"), 1u);
    for (const auto& m : messages)
    {
        if (m.text.find("Look rotation viewing vector is zero") != std::string::npos)
        {
            EXPECT_EQ(m.mode, 4u) << "a plain log message, not an error";
        }
    }
}

TEST(QuaternionBindings, ForwardParallelToUpRotatesFromZ)
{
    orvix::test::LogMessageRecorder recorder;
    Quaternionf out;
    QuaternionBindings::INTERNAL_CALL_LookRotation(Vector3f(0, 5, 0), Vector3f(0, 1, 0), &out);
    Quaternionf expected = FromToQuaternionSafe(Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    EXPECT_NEAR(std::fabs(Dot(out, expected)), 1.0f, 1e-5f);
    EXPECT_EQ(recorder.CountContaining("Look rotation"), 0u);
}

TEST(QuaternionBindings, InverseFlipsSignBits)
{
    Quaternionf out;
    QuaternionBindings::INTERNAL_CALL_Inverse(Quaternionf(0.0f, -0.5f, 2.0f, 3.0f), &out);
    EXPECT_TRUE(std::signbit(out.x));
    EXPECT_EQ(out.y, 0.5f);
    EXPECT_EQ(out.z, -2.0f);
    EXPECT_EQ(out.w, 3.0f);
}

TEST(QuaternionBindings, AxisAngleConversions)
{
    Quaternionf q;
    QuaternionBindings::INTERNAL_CALL_AngleAxis(90.0f, Vector3f(0, 0, 2), &q);
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    Quaternionf r;
    QuaternionBindings::INTERNAL_CALL_AxisAngle(Vector3f(0, 0, 1), math::kPI / 2, &r);
    EXPECT_NEAR(Dot(q, r), 1.0f, 1e-6f);
    QuaternionBindings::INTERNAL_CALL_AngleAxis(45.0f, Vector3f(0, 0, 0), &q);
    EXPECT_EQ(q, Quaternionf::identity());

    struct Case
    {
        Quaternionf q;
        float angle;
        Vector3f axis;
    } cases[] = {
        {Quaternionf(0, 0, 0, 1), 0.0f, Vector3f(1, 0, 0)},
        {Quaternionf(0, 0, 0, 0), 0.0f, Vector3f(1, 0, 0)},
        {Quaternionf(0, 0, 3, 3), math::kPI / 2, Vector3f(0, 0, 1)}, // not normalised
    };
    for (const Case& c : cases)
    {
        Vector3f axis;
        float angle;
        QuaternionBindings::INTERNAL_CALL_Internal_ToAxisAngleRad(c.q, &axis, &angle);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        EXPECT_NEAR(axis.x, c.axis.x, 1e-5f);
        EXPECT_NEAR(axis.z, c.axis.z, 1e-5f);
    }
}

TEST(QuaternionBindings, EulerAndInterpolation)
{
    Quaternionf q;
    QuaternionBindings::INTERNAL_CALL_Internal_FromEulerRad(Vector3f(0.1f, 0.2f, 0.3f), &q);
    Vector3f euler;
    QuaternionBindings::INTERNAL_CALL_Internal_ToEulerRad(q * 3.0f, &euler);
    EXPECT_NEAR(euler.x, 0.1f, 1e-5f);
    EXPECT_NEAR(euler.z, 0.3f, 1e-5f);
    QuaternionBindings::INTERNAL_CALL_Internal_ToEulerRad(Quaternionf(0, 0, 0, 0), &euler);
    EXPECT_EQ(euler, QuaternionToEuler(Quaternionf::identity(), kOrderZXY));

    Quaternionf a = Quaternionf::identity();
    Quaternionf b(0, 0, -std::sqrt(0.5f), -std::sqrt(0.5f)); // the same rotation as +45 about z... negated
    Quaternionf lerped;
    QuaternionBindings::INTERNAL_CALL_Lerp(a, b, 2.0f, &lerped);
    EXPECT_NEAR(std::fabs(lerped.z), std::sqrt(0.5f), 1e-5f) << "t clamped to 1";
    EXPECT_GT(lerped.w, 0.0f) << "through the nearer of b and -b";
    QuaternionBindings::INTERNAL_CALL_LerpUnclamped(a, b, 0.5f, &lerped);
    EXPECT_NEAR(Magnitude(lerped), 1.0f, 1e-6f);
}
} // namespace
