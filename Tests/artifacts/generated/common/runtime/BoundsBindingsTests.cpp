#include "artifacts/generated/common/runtime/BoundsBindings.gen.h"

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(BoundsBindings, TableAndCalls)
{
    const char* expected[] = {"INTERNAL_CALL_Internal_Contains", "INTERNAL_CALL_Internal_SqrDistance",
                              "INTERNAL_CALL_Internal_IntersectRay", "INTERNAL_CALL_Internal_GetClosestPoint"};
    ASSERT_EQ(BoundsBindings::kInternalCallCount, std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(std::string(BoundsBindings::kInternalCalls[i].managedName),
                  std::string("OrvixEngine.Bounds::") + expected[i]);

    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(BoundsBindings::INTERNAL_CALL_Internal_Contains(box, Vector3f(1, 1, 1))) << "inclusive";
    EXPECT_FALSE(BoundsBindings::INTERNAL_CALL_Internal_Contains(box, Vector3f(1.5f, 0, 0)));
    EXPECT_EQ(BoundsBindings::INTERNAL_CALL_Internal_SqrDistance(box, Vector3f(0.5f, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(BoundsBindings::INTERNAL_CALL_Internal_SqrDistance(box, Vector3f(3, 0, 0)), 4.0f);
    Ray ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0));
    float distance = -1;
    EXPECT_TRUE(BoundsBindings::INTERNAL_CALL_Internal_IntersectRay(ray, box, &distance));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    Vector3f closest;
    BoundsBindings::INTERNAL_CALL_Internal_GetClosestPoint(box, Vector3f(3, 0.5f, -4), &closest);
    EXPECT_EQ(closest, Vector3f(1, 0.5f, -1));
}
} // namespace
