#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Objects/TransformChangeDispatch.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

namespace orvix::test
{
namespace
{
class TransformSpatialTest : public TransformWorldTest
{
protected:
    void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance, const char* what)
    {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }
};

glm::mat4 LocalMatrix(const Transform& t)
{
    const Vector3f p = t.GetLocalPosition();
    const Quaternionf q = t.GetLocalRotation();
    const Vector3f s = t.GetLocalScale();
    glm::mat4 m = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) * m, glm::vec3(s.x, s.y, s.z));
    return m;
}

glm::mat4 WorldMatrix(const Transform* t)
{
    glm::mat4 m(1.0f);
    for (; t != nullptr; t = t->GetParent())
        m = LocalMatrix(*t) * m;
    return m;
}

TEST_F(TransformSpatialTest, WorldValuesMatchMatrixProductsOverRandomTrees)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> positive(0.5f, 2.0f);
    for (int tree = 0; tree < 8; ++tree)
    {
        std::vector<Transform*> nodes;
        nodes.push_back(&NewTransform("root"));
        for (int i = 1; i < 24; ++i)
        {
            Transform* parent = nodes[random() % nodes.size()];
            nodes.push_back(&NewTransform("node", parent));
        }
        for (Transform* t : nodes)
        {
            t->SetLocalPosition(Vector3f(unit(random) * 3, unit(random) * 3, unit(random) * 3));
            t->SetLocalRotation(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
            // Uniform positive scales keep the rotation of the product exact.
            const float s = positive(random);
            t->SetLocalScale(Vector3f(s, s, s));
        }
        for (Transform* t : nodes)
        {
            const glm::mat4 reference = WorldMatrix(t);
            const Matrix4x4f m = t->GetLocalToWorldMatrix();
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(m.m_Data[i], glm::value_ptr(reference)[i], 1e-4f) << "element " << i;
            const glm::vec4 origin = reference * glm::vec4(0, 0, 0, 1);
            ExpectNear(t->GetPosition(), Vector3f(origin.x, origin.y, origin.z), 1e-4f, "position");
            const Vector3f local(0.3f, -0.7f, 1.1f);
            const glm::vec4 point = reference * glm::vec4(local.x, local.y, local.z, 1);
            ExpectNear(t->TransformPoint(local), Vector3f(point.x, point.y, point.z), 1e-4f, "point");
            const glm::vec4 vector = reference * glm::vec4(local.x, local.y, local.z, 0);
            ExpectNear(t->TransformVector(local), Vector3f(vector.x, vector.y, vector.z), 1e-4f, "vector");
            const glm::mat4 inverse = glm::inverse(reference);
            const Matrix4x4f w = t->GetWorldToLocalMatrix();
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(w.m_Data[i], glm::value_ptr(inverse)[i], 1e-3f) << "inverse element " << i;
            ExpectNear(t->InverseTransformPoint(t->TransformPoint(local)), local, 1e-4f, "round trip");
            // World rotation: the rotation part of the product, up to scale.
            const Quaternionf q = t->GetRotation();
            const glm::mat3 r = glm::mat3_cast(glm::quat(q.w, q.x, q.y, q.z));
            const glm::mat3 basis = glm::mat3(reference) / glm::length(glm::vec3(reference[0]));
            for (int c = 0; c < 3; ++c)
            {
                for (int row = 0; row < 3; ++row)
                    EXPECT_NEAR(r[c][row], basis[c][row], 1e-4f) << "rotation " << c << row;
            }
        }
    }
}

TEST_F(TransformSpatialTest, MirroredParentNegatesRotationAxes)
{
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    struct Case
    {
        Vector3f parentScale;
        Quaternionf local;
        Quaternionf world;
    } cases[] = {
        {{-1, 1, 1}, {0, 0, 0.70710677f, 0.70710677f}, {0, -0.0f, -0.70710677f, 0.70710677f}},
        // x kept (sign(sy)·sign(sz) > 0), y and z negated.
        {{-1, 1, 1}, {0.1f, 0.2f, 0.7f, 0.67823297f}, {0.1f, -0.2f, -0.7f, 0.67823297f}},
        {{1, -1, 1}, {0.1f, 0.2f, 0.7f, 0.67823297f}, {-0.1f, 0.2f, -0.7f, 0.67823297f}},
        {{-1, -1, 1}, {0.1f, 0.2f, 0.7f, 0.67823297f}, {-0.1f, -0.2f, 0.7f, 0.67823297f}},
    };
    for (const Case& c : cases)
    {
        parent.SetLocalScale(c.parentScale);
        child.SetLocalRotation(c.local);
        const Quaternionf w = child.GetRotation();
        EXPECT_NEAR(w.x, c.world.x, 1e-6f);
        EXPECT_NEAR(w.y, c.world.y, 1e-6f);
        EXPECT_NEAR(w.z, c.world.z, 1e-6f);
        EXPECT_NEAR(w.w, c.world.w, 1e-6f);
        // The world-to-local conversion undoes exactly that.
        child.SetLocalRotation(Quaternionf(0, 0, 0, 1));
        child.SetRotation(w);
        const Quaternionf back = child.GetLocalRotation();
        EXPECT_NEAR(back.x, c.local.x, 1e-5f);
        EXPECT_NEAR(back.y, c.local.y, 1e-5f);
        EXPECT_NEAR(back.z, c.local.z, 1e-5f);
    }
}

TEST_F(TransformSpatialTest, DirectionsOnlyFlipUnderNegativeScale)
{
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    parent.SetLocalScale(Vector3f(2, -3, 1));
    const Vector3f cases[] = {{1, 2, 3}, {-4, 0.5f, 0}, {0, 0, 1}};
    for (const Vector3f& v : cases)
    {
        const Vector3f d = child.TransformDirection(v);
        EXPECT_FLOAT_EQ(d.x, v.x);
        EXPECT_FLOAT_EQ(d.y, -v.y);
        EXPECT_FLOAT_EQ(d.z, v.z);
        const Vector3f back = child.InverseTransformDirection(d);
        EXPECT_FLOAT_EQ(back.y, v.y);
    }
}

TEST_F(TransformSpatialTest, ZeroScaleGivesZeroInInverseConversions)
{
    Transform& t = NewTransform("t");
    t.SetLocalScale(Vector3f(0, 1, 1));
    const Vector3f p = t.InverseTransformPoint(Vector3f(5, 6, 7));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    const Matrix4x4f m = t.GetWorldToLocalMatrix();
    for (float f : m.m_Data)
        EXPECT_TRUE(std::isfinite(f));
}

TEST_F(TransformSpatialTest, RotationWritesNormaliseAndZeroGivesIdentity)
{
    Transform& t = NewTransform("t");
    struct Case
    {
        Quaternionf written;
        Quaternionf stored;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        t.SetLocalRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
        t.SetLocalRotation(c.written);
        const Quaternionf q = t.GetLocalRotation();
        EXPECT_FLOAT_EQ(q.x, c.stored.x);
        EXPECT_FLOAT_EQ(q.y, c.stored.y);
        EXPECT_FLOAT_EQ(q.z, c.stored.z);
        EXPECT_FLOAT_EQ(q.w, c.stored.w);
    }
}

TEST_F(TransformSpatialTest, EqualWritesMarkNothingAndNaNAlwaysMarks)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    const int32_t system = dispatch.RegisterSystem(kTransformChangePosition);
    Transform& t = NewTransform("t");
    t.SetSystemInterested(system, true);
    const uint64_t bit = uint64_t(1) << system;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f first;
        Vector3f second;
        bool secondMarks;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, false},
        {{1, 2, 3}, {1, 2, 4}, true},
        {{nan, 0, 0}, {nan, 0, 0}, true},
        {{0.0f, 0, 0}, {-0.0f, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        t.SetLocalPosition(c.first);
        dynamic_array<TransformHierarchyRef> refs(kMemTempAlloc);
        dispatch.GetChangedTransforms(system, refs);
        EXPECT_EQ(t.GetHierarchy()->queuePosition, -1);
        t.SetLocalPosition(c.second);
        EXPECT_EQ((t.GetHierarchy()->changed[t.GetNodeIndex()] & bit) != 0, c.secondMarks) << c.second.z;
        EXPECT_EQ(t.GetHierarchy()->queuePosition != -1, c.secondMarks) << c.second.z;
    }
    dynamic_array<TransformHierarchyRef> refs(kMemTempAlloc);
    dispatch.GetChangedTransforms(system, refs);
    int32_t handle = system;
    dispatch.UnregisterSystem(handle);
}

TEST_F(TransformSpatialTest, WritesMarkTheWholeSubtreeWithTheirKinds)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    const int32_t position = dispatch.RegisterSystem(kTransformChangePosition);
    const int32_t scale = dispatch.RegisterSystem(kTransformChangeScale);
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    for (Transform* t : {&parent, &child})
    {
        t->SetSystemInterested(position, true);
        t->SetSystemInterested(scale, true);
    }
    struct Case
    {
        int write;
        bool positionMarked;
        bool scaleMarked;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases)
    {
        dynamic_array<TransformHierarchyRef> refs(kMemTempAlloc);
        dynamic_array<uint64_t> bits(kMemTempAlloc);
        dispatch.GatherChangedTransforms(~uint64_t(0), refs, bits);
        if (c.write == 0)
            parent.SetLocalPosition(Vector3f(1, 0, 0) * float(refs.size() + 1));
        else if (c.write == 1)
            parent.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        else
            parent.SetLocalScale(Vector3f(2, 2, 2));
        const uint64_t word = child.GetHierarchy()->changed[child.GetNodeIndex()];
        EXPECT_EQ((word >> position & 1u) != 0, c.positionMarked) << c.write;
        EXPECT_EQ((word >> scale & 1u) != 0, c.scaleMarked) << c.write;
    }
    EXPECT_TRUE(child.GetHasChanged());
    child.SetHasChanged(false);
    EXPECT_FALSE(child.GetHasChanged());
    int32_t handles[] = {position, scale};
    for (int32_t& h : handles)
        dispatch.UnregisterSystem(h);
}

TEST_F(TransformSpatialTest, SnapRoundsNearIntegers)
{
    struct Case
    {
        float in;
        float out;
    } cases[] = {{2.000004f, 2.0f}, {2.999995f, 3.0f}, {-0.0000001f, 0.0f}, {-1.000001f, -1.0f},
                 {2.5f, 2.5f},      {3e7f, 3e7f},       {-2.999995f, -3.0f}};
    Transform& t = NewTransform("t");
    for (const Case& c : cases)
    {
        t.SetLocalPositionRotationScale(Vector3f(c.in, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(c.in, 1, 1));
        t.SnapLocalPositionAndScale();
        EXPECT_EQ(t.GetLocalPosition().x, c.out) << c.in;
        EXPECT_EQ(t.GetLocalScale().x, c.out) << c.in;
        EXPECT_FALSE(std::signbit(t.GetLocalPosition().x) && c.out == 0.0f) << "snapped to +0";
    }
}

TEST_F(TransformSpatialTest, RotateAroundLocalIgnoresATinyAxis)
{
    Transform& t = NewTransform("t");
    t.RotateAroundLocal(Vector3f(0.001f, 0.001f, 0.001f), 1.0f);
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    t.RotateAroundLocal(Vector3f(0, 0, 2), 3.14159265f);
    EXPECT_NEAR(std::fabs(t.GetLocalRotation().z), 1.0f, 1e-6f);
    t.SetLocalEulerAngles(Vector3f(0, 90, 0), 4);
    EXPECT_NEAR(t.GetLocalEulerAngles(4).y, 90.0f, 1e-3f);
}

TEST_F(TransformSpatialTest, LossyScaleAndPointsOfLocalPoints)
{
    Transform& parent = NewTransform("parent");
    Transform& child = NewTransform("child", &parent);
    parent.SetLocalScale(Vector3f(2, 3, 4));
    child.SetLocalScale(Vector3f(0.5f, 1, 2));
    ExpectNear(child.GetWorldScaleLossy(), Vector3f(1, 3, 8), 1e-5f, "lossy");
    child.SetPositionOfLocalPoint(Vector3f(10, 0, 0), Vector3f(1, 0, 0));
    ExpectNear(child.TransformPoint(Vector3f(1, 0, 0)), Vector3f(10, 0, 0), 1e-4f, "local point lands");
}
} // namespace
} // namespace orvix::test
