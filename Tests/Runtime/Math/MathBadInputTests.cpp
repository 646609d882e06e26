// Non-finite, zero and huge values fed to every geometry entry point: each
// must return its documented fallback or a plain value, never crash, overrun
// or trip the undefined-behaviour sanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Culling.h"
#include "Runtime/Math/FrustumVolumes.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/PyramidVolume.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Rotations.h"
#include "Runtime/Math/Sphere.h"
#include "Runtime/Math/TangentFrames.h"
#include "Runtime/Math/TriangleMeasures.h"
#include "Runtime/Math/VectorDirection.h"

namespace
{
const float kBadValues[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3.4e38f,
                            -3.4e38f,
                            0.0f,
                            -0.0f,
                            1e-45f,
                            1e-38f};

class MathBadInput : public ::testing::TestWithParam<float>
{
protected:
    Vector3f Bad() const { return Vector3f(GetParam(), GetParam(), GetParam()); }
    Vector3f Mixed() const { return Vector3f(GetParam(), 1.0f, -2.0f); }
};
} // namespace

TEST_P(MathBadInput, RotationsReturnFallbacksOrPlainValues)
{
    const float v = GetParam();
    const Vector3f inputs[] = {Bad(), Mixed()};
    for (const Vector3f& input : inputs)
    {
        for (int order = 0; order < kRotationOrderCount; ++order)
        {
            const Quaternionf q = EulerToQuaternion(input, RotationOrder(order));
            const Vector3f e = QuaternionToEuler(q, RotationOrder(order));
            (void)e;
        }
        Matrix3x3f m;
        EulerToMatrix3x3(input, m);
        Quaternionf q(0.1f, 0.2f, 0.3f, 0.4f);
        if (!LookRotationToQuaternion(input, Vector3f(0, 1, 0), q))
        {
            EXPECT_EQ(q, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f));
        }
        const Quaternionf safe = FromToQuaternionSafe(input, Vector3f(0, 1, 0));
        if (&input == &inputs[0] && std::isfinite(v) && std::fabs(v) < 1e-5f)
        {
            EXPECT_EQ(safe, Quaternionf(0, 0, 0, 1));
        }
        const Quaternionf bad(v, v, v, v);
        (void)QuaternionSlerp(bad, Quaternionf(0, 0, 0, 1), 0.5f);
        (void)AngularDistance(bad, Quaternionf(0, 0, 0, 1));
        Matrix3x3f rotation;
        QuaternionToMatrix3x3(bad, rotation);
        Quaternionf back;
        Matrix3x3ToQuaternion(rotation, back);
        m.SetFromToRotation(input, Vector3f(0, 0, 1));
        m.SetAxisAngle(input, v);
    }
    const RectInt r = RoundRectfToRectInt(Rectf(v, v, v, v));
    (void)r;
}

TEST_P(MathBadInput, MatricesFailWithZerosOrPropagate)
{
    const float v = GetParam();
    Matrix4x4f m = Matrix4x4f::identity;
    m[0] = v;
    m[5] = v;
    Matrix4x4f out;
    if (!InvertMatrix4x4Full(m, out))
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f);
    }
    if (!m.InvertAffine(out))
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], 0.0f);
    }
    (void)m.GetDeterminant();
    (void)m.ClassifyScale(1e-5f);
    (void)m.GetLossyScale();
    (void)m.GetRotation();
    Matrix4x4f all;
    for (float& e : all.m_Data)
        e = v;
    (void)all.GetRotation();
    (void)DecomposeProjection(all);
    Matrix4x4f projection;
    projection.SetPerspective(v, v, v, v);
    projection.SetOrtho(v, v, v, v, v, v);
    projection.AdjustDepthRange(v, v);
    Matrix3x3f m3;
    m3.SetScale(Vector3f(v, v, v));
    if (!m3.Invert())
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m3[i], 0.0f);
    }
}

TEST_P(MathBadInput, DirectionOperationsTakeTheirFallbacks)
{
    const float v = GetParam();
    const Vector3f n = NormalizeRobust(Bad());
    if (!(std::fabs(v) > 1e-5f) || std::isnan(v))
    {
        EXPECT_EQ(n, Vector3f(0, 1, 0));
    }
    Vector3f a = Bad(), b = Mixed(), c = Vector3f(0, 0, 0);
    OrthoNormalize(a, b, c);
    Vector3f d = Bad(), e = Bad();
    OrthoNormalize(d, e);
    (void)MoveTowards(Bad(), Mixed(), v);
    (void)RotateTowards(Bad(), Mixed(), v, v);
    (void)Slerp(Bad(), Mixed(), 0.5f);
    (void)OrthoNormalVector(Mixed());
}

TEST_P(MathBadInput, BoxesPlanesAndIntersectionsAnswerWithoutCrashing)
{
    const float v = GetParam();
    const AABB box(Bad(), Bad());
    Vector3f corners[8];
    box.ComputeCorners(corners);
    (void)box.Contains(Mixed());
    Vector3f closest;
    float distance;
    box.ClosestPoint(Mixed(), closest, distance);
    (void)box.SqrDistance(Mixed());
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = v;
    AABB out;
    AABB::Transform(box, m, out);
    AABB::TransformByCorners(box, m, out);
    const Vector3f points[2] = {Bad(), Mixed()};
    CalculateAABBOfPoints(out, m, points, 2);
    Sphere sphere(Bad(), v);
    BoundingSphereAroundOrigin(sphere, points, 2);

    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    PlanesSoA groups[2];
    PackPlanesSoA(planes, 6, groups);
    (void)IntersectAABBPlanesSoA(box, groups, 6);
    (void)IntersectSpherePlanesSoA(sphere, groups, 6);
    (void)TestPlanesAABB(planes, 6, box);
    (void)IntersectTransformedAABBSphere(box, m, kNonUniformScaleTransform, sphere);
    m.Get(0, 1) = 0.5f;
    (void)IntersectTransformedAABBSphere(box, m, kNonUniformScaleTransform, sphere);
    int index = 0;
    (void)RayNearestPlaneHit(Ray(Bad(), Mixed()), planes, 6, index);
    EXPECT_GE(index, -1);
    EXPECT_LT(index, 6);
    (void)DistanceBehindPlanes(Mixed(), planes, 6);

    const Ray ray(Mixed(), Bad());
    float t0 = 0, t1 = 0;
    (void)IntersectRaySphereDistances(ray, sphere, t0, t1);
    (void)IntersectRayAABB(ray, box, t0, t1);
    (void)IntersectRayTriangle(ray, Bad(), Mixed(), Vector3f(0, 0, 1), t0);
    (void)IntersectCapsuleCapsule(Capsule{Bad(), Mixed(), v}, Capsule{Mixed(), Bad(), v});
    (void)IntersectSphereTriangle(sphere, Bad(), Mixed(), Vector3f(0, 0, 1));
    Vector2f crossing;
    (void)IntersectSegmentLine2D(Vector2f(v, 0), Vector2f(1, v), Vector2f(0, 1), Vector2f(v, v), crossing);
    int coplanar = 0;
    Vector3f s, e;
    (void)IntersectTriangleTriangle(Bad(), Mixed(), Vector3f(0, 0, 1), Mixed(), Bad(), Vector3f(1, 0, 0), coplanar, s,
                                    e);
}

TEST_P(MathBadInput, VolumesMeasuresAndTangents)
{
    const float v = GetParam();
    Matrix4x4f m = Matrix4x4f::identity;
    m[0] = v;
    Vector3f corners[8];
    FrustumCornersFromMatrix(m, corners);
    Vector3f center;
    float radius;
    FrustumSliceBoundingSphere(corners, center, radius);
    Sphere sphere;
    SpotLightBoundingSphere(m, v, v, sphere);
    const Plane plane(Mixed(), v);
    const std::uint8_t counts[2] = {4, 3};
    const Vector3f soup[7] = {corners[0], corners[1], corners[2], corners[3], Bad(), Mixed(), Vector3f(0, 0, 1)};
    AABBMinMax bounds = AABBMinMax::Empty();
    ProjectClippedPolygonsBounds(soup, counts, 2, plane, m, bounds);
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ClipFrustumToBoxAndExtrude(corners, Mixed(), AABBMinMax(Bad(), -Bad()), points);
    EXPECT_LE(points.size(), std::size_t(2 * kMaxExtrudeVertices));

    signed char scratch[3];
    Vector3f clipped[6];
    EXPECT_LE(ClipPolygonToPlaneFront(3, soup + 4, plane, scratch, clipped), 6);
    (void)ProjectedBoxAreaPerspective(corners, v, v, v, v);
    (void)TriangleViewWeight(soup + 4, Mixed(), v, v, v);

    const Vector2f uvs[3] = {Vector2f(v, 0), Vector2f(1, v), Vector2f(0, 1)};
    TriangleTangentContribution contributions[3];
    ComputeTriangleCornerTangents(soup + 4, uvs, contributions);
    Vector4f tangent;
    FinishVertexTangent(contributions[0], Mixed(), tangent);
    EXPECT_TRUE(tangent.w == 1.0f || tangent.w == -1.0f);
    const Vector3f normals[3] = {Mixed(), Bad(), Vector3f(0, 0, 1)};
    const int triangles[3] = {0, 1, 2};
    Matrix3x3f frames[3];
    CalculateTangentFrames(soup + 4, uvs, normals, frames, 3, triangles, 1);

    const PyramidVolume pyramid(Bad(), Matrix3x3f::identity, v, v, v, v);
    dynamic_array<Vector3f> pyramidCorners(kMemTempAlloc);
    pyramid.GetCorners(pyramidCorners);
    EXPECT_LE(pyramidCorners.size(), 8u);
    (void)pyramid.SqrDistance(Mixed());
    (void)IntersectPyramidSphere(pyramid, Sphere(Mixed(), v));
    const PyramidVolume normal(Vector3f(0, 0, 0), Matrix3x3f::identity, 1, 1, 0.5f, 2);
    (void)IntersectPyramidPyramid(pyramid, normal);
}

INSTANTIATE_TEST_SUITE_P(Values, MathBadInput, ::testing::ValuesIn(kBadValues));
