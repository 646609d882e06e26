#include "Runtime/Core/Transform.h"

#include <gtest/gtest.h>

namespace
{
TEST(Transform, ResetRestoresTheDefaultsAndNothingElse)
{
    Transform transform;
    transform.m_LocalRotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    transform.m_LocalPosition = Vector3f(1.0f, 2.0f, 3.0f);
    transform.m_LocalScale = Vector3f(2.0f, 2.0f, 2.0f);
    transform.Reset();
    EXPECT_EQ(transform.m_LocalRotation, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(transform.m_LocalPosition, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.m_LocalScale, Vector3f(1.0f, 1.0f, 1.0f));
}

TEST(Transform, ResetAfterReplacingChangesNothing)
{
    Transform transform;
    transform.m_LocalPosition = Vector3f(4.0f, 5.0f, 6.0f);
    transform.ResetAfterReplacing();
    EXPECT_EQ(transform.m_LocalPosition, Vector3f(4.0f, 5.0f, 6.0f));
}

// An override calls the base version first, then sets its own defaults.
class LayoutTransform : public Transform
{
public:
    void Reset() override
    {
        Transform::Reset();
        anchor = 0.5f;
    }
    float anchor = 0.0f;
};

TEST(Transform, OverridesExtendTheReset)
{
    LayoutTransform transform;
    transform.m_LocalScale = Vector3f(3.0f, 3.0f, 3.0f);
    static_cast<Transform&>(transform).Reset();
    EXPECT_EQ(transform.m_LocalScale, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(transform.anchor, 0.5f);
}
} // namespace
