#include "artifacts/generated/common/runtime/Matrix4x4Bindings.gen.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
TEST(Matrix4x4Bindings, TableNamesInOrder)
{
    const char* expected[] = {"INTERNAL_CALL_Inverse",
                              "INTERNAL_CALL_Invert",
                              "INTERNAL_CALL_Transpose",
                              "INTERNAL_get_rotation",
                              "INTERNAL_get_lossyScale",
                              "ValidTRS",
                              "get_isIdentity",
                              "INTERNAL_CALL_Determinant",
                              "INTERNAL_CALL_TRS",
                              "INTERNAL_CALL_Ortho",
                              "INTERNAL_CALL_Perspective",
                              "INTERNAL_CALL_LookAt",
                              "INTERNAL_get_decomposeProjection",
                              "INTERNAL_CALL_FrustumInternal"};
    ASSERT_EQ(Matrix4x4Bindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::string(Matrix4x4Bindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Matrix4x4::") + expected[i]);
}

TEST(Matrix4x4Bindings, SingularInverseIsZero)
{
    Matrix4x4f zero;
    zero.SetZero();
    Matrix4x4f out;
    out.SetIdentity();
    Matrix4x4Bindings::INTERNAL_CALL_Inverse(zero, &out);
    for (float v : out.m_Data)
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(Matrix4x4Bindings::INTERNAL_CALL_Invert(zero, &out));
    Matrix4x4f trs;
    Matrix4x4Bindings::INTERNAL_CALL_TRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2), &trs);
    EXPECT_TRUE(Matrix4x4Bindings::INTERNAL_CALL_Invert(trs, &out));
    EXPECT_FLOAT_EQ(out.m_Data[12], -0.5f);
    EXPECT_FLOAT_EQ(Matrix4x4Bindings::INTERNAL_CALL_Determinant(trs), 8.0f);
    EXPECT_TRUE(Matrix4x4Bindings::ValidTRS(trs));
    EXPECT_FALSE(Matrix4x4Bindings::get_isIdentity(trs));
}

// Bad input: NaN and degenerate look-at input must give the identity rotation,
// never whatever the output held before.
TEST(Matrix4x4Bindings, LookAtFallsBackToIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f from, to, up;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(nan, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(nan, nan, nan)},
        {Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(0, 1, 0)}, // zero forward
        {Vector3f(1, 2, 3), Vector3f(1, 5, 3), Vector3f(0, 1, 0)}, // forward parallel to up
    };
    for (const Case& c : cases)
    {
        Matrix4x4f out;
        for (float& v : out.m_Data)
            v = 77.0f;
        Matrix4x4Bindings::INTERNAL_CALL_LookAt(c.from, c.to, c.up, &out);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(out.Get(row, column), row == column ? 1.0f : 0.0f) << row << "," << column;
        EXPECT_EQ(out.Get(0, 3), c.from.x);
        EXPECT_EQ(out.Get(2, 3), c.from.z);
        EXPECT_EQ(out.Get(3, 3), 1.0f);
    }
    Matrix4x4f look;
    Matrix4x4Bindings::INTERNAL_CALL_LookAt(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), &look);
    EXPECT_NEAR(look.Get(0, 2), 1.0f, 1e-6f) << "column 2 is the forward direction";
}

TEST(Matrix4x4Bindings, TransposeAndProjections)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    Matrix4x4f t;
    Matrix4x4Bindings::INTERNAL_CALL_Transpose(m, &t);
    EXPECT_EQ(t.Get(0, 1), m.Get(1, 0));
    Matrix4x4f ortho, expected;
    Matrix4x4Bindings::INTERNAL_CALL_Ortho(-1, 1, -2, 2, 0.1f, 10, &ortho);
    expected.SetOrtho(-1, 1, -2, 2, 0.1f, 10);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ortho.m_Data[i], expected.m_Data[i]);
    Matrix4x4f frustum;
    Matrix4x4Bindings::INTERNAL_CALL_FrustumInternal(-1, 1, -1, 1, 1, 100, &frustum);
    FrustumExtents extents;
    Matrix4x4Bindings::INTERNAL_get_decomposeProjection(frustum, &extents);
    EXPECT_NEAR(extents.zNear, 1.0f, 1e-4f);
    EXPECT_NEAR(extents.right, 1.0f, 1e-4f);
}
} // namespace
