#include "artifacts/generated/common/runtime/Vector3Bindings.gen.h"

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/VectorDirection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(Vector3Bindings, TableNamesInOrder)
{
    const char* expected[] = {"INTERNAL_CALL_Slerp", "INTERNAL_CALL_SlerpUnclamped",
                              "INTERNAL_CALL_Internal_OrthoNormalize2", "INTERNAL_CALL_Internal_OrthoNormalize3",
                              "INTERNAL_CALL_RotateTowards"};
    ASSERT_EQ(Vector3Bindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::string(Vector3Bindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Vector3::") + expected[i]);
}

TEST(Vector3Bindings, SlerpClampsOnlyWhenAsked)
{
    const Vector3f a(1, 0, 0), b(0, 2, 0);
    Vector3f clamped, unclamped;
    Vector3Bindings::INTERNAL_CALL_Slerp(a, b, 2.0f, &clamped);
    Vector3Bindings::INTERNAL_CALL_SlerpUnclamped(a, b, 2.0f, &unclamped);
    EXPECT_EQ(clamped, Slerp(a, b, 1.0f));
    EXPECT_EQ(unclamped, Slerp(a, b, 2.0f));
    EXPECT_NE(clamped, unclamped);
}

TEST(Vector3Bindings, OrthoNormalizeInPlace)
{
    Vector3f a(2, 0, 0), b(1, 1, 0), c(1, 1, 1);
    Vector3Bindings::INTERNAL_CALL_Internal_OrthoNormalize3(&a, &b, &c);
    EXPECT_EQ(a, Vector3f(1, 0, 0));
    EXPECT_NEAR(b.y, 1.0f, 1e-6f);
    EXPECT_NEAR(c.z, 1.0f, 1e-6f);
    Vector3f d(0, 0, 0), e(0, 3, 0);
    Vector3Bindings::INTERNAL_CALL_Internal_OrthoNormalize2(&d, &e);
    EXPECT_EQ(d, Vector3f(1, 0, 0));
    Vector3f out;
    Vector3Bindings::INTERNAL_CALL_RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.0f, &out);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);
}
} // namespace
