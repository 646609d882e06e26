#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/TangentFrames.h"
#include "Tests/Runtime/Math/MathTestHelpers.h"

using math_test::NearVector;

namespace
{
Vector4f TangentOfSingleTriangle(const Vector3f positions[3], const Vector2f uvs[3], const Vector3f& normal, int corner)
{
    TriangleTangentContribution contributions[3];
    ComputeTriangleCornerTangents(positions, uvs, contributions);
    Vector4f tangent;
    FinishVertexTangent(contributions[corner], normal, tangent);
    return tangent;
}
} // namespace

TEST(ComputeTriangleCornerTangents, RightTriangleWeighsCornersByTheirAngles)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    TriangleTangentContribution c[3];
    ComputeTriangleCornerTangents(positions, uvs, c);
    const double angles[3] = {3.14159265358979 / 2, 3.14159265358979 / 4, 3.14159265358979 / 4};
    for (int k = 0; k < 3; ++k)
    {
        // |det| = 1, so the weight is the angle itself.
        EXPECT_NEAR(c[k].tangent.x, angles[k], 1e-9);
        EXPECT_NEAR(c[k].tangent.y, 0.0, 1e-12);
        EXPECT_NEAR(c[k].bitangent.y, angles[k], 1e-9);
        EXPECT_NEAR(c[k].bitangent.x, 0.0, 1e-12);
    }
}

TEST(ComputeTriangleCornerTangents, CollinearTextureCoordinatesContributeNothing)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(0.5f, 0.5f), Vector2f(1, 1)};
    TriangleTangentContribution c[3];
    ComputeTriangleCornerTangents(positions, uvs, c);
    for (const TriangleTangentContribution& contribution : c)
    {
        EXPECT_EQ(Vector3d::Magnitude(contribution.tangent), 0.0);
        EXPECT_EQ(Vector3d::Magnitude(contribution.bitangent), 0.0);
    }
}

TEST(FinishVertexTangent, HandednessAndAxisFallback)
{
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    const Vector4f t = TangentOfSingleTriangle(positions, uvs, Vector3f(0, 0, 1), 0);
    EXPECT_TRUE(NearVector(Vector3f(t.x, t.y, t.z), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_EQ(t.w, 1.0f);

    const Vector2f mirrored[3] = {Vector2f(1, 0), Vector2f(0, 0), Vector2f(1, 1)};
    const Vector4f m = TangentOfSingleTriangle(positions, mirrored, Vector3f(0, 0, 1), 0);
    EXPECT_TRUE(NearVector(Vector3f(m.x, m.y, m.z), Vector3f(-1, 0, 0), 1e-6f));
    EXPECT_EQ(m.w, -1.0f);

    // Tangent parallel to the normal: the coordinate axes seed the frame.
    TriangleTangentContribution parallel{Vector3d(0, 0, 2), Vector3d(0, 1, 0)};
    Vector4f fallback;
    FinishVertexTangent(parallel, Vector3f(0, 0, 1), fallback);
    EXPECT_EQ(fallback, Vector4f(1, 0, 0, 1));
    TriangleTangentContribution nothing{Vector3d(0, 0, 0), Vector3d(0, 0, 0)};
    FinishVertexTangent(nothing, Vector3f(1, 0, 0), fallback);
    EXPECT_EQ(fallback, Vector4f(0, 1, 0, 1));
}

TEST(CalculateTangentFrames, QuadFramesAndBadIndicesSkipped)
{
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const int triangles[] = {0, 1, 2, 0, 2, 3, 0, 7, 2, -1, 1, 2};
    Matrix3x3f frames[4];
    CalculateTangentFrames(positions, uvs, normals, frames, 4, triangles, 4);
    for (const Matrix3x3f& frame : frames)
    {
        EXPECT_TRUE(NearVector(frame.GetColumn(0), Vector3f(1, 0, 0), 1e-6f));
        EXPECT_TRUE(NearVector(frame.GetColumn(1), Vector3f(0, 1, 0), 1e-6f));
        EXPECT_TRUE(NearVector(frame.GetColumn(2), Vector3f(0, 0, 1), 0.0f));
    }

    // A vertex no triangle reaches: tangent from bitangent x normal.
    const Vector3f lonely[1] = {Vector3f(0, 0, 0)};
    Matrix3x3f frame[1];
    CalculateTangentFrames(lonely, uvs, normals, frame, 1, triangles, 0);
    EXPECT_TRUE(NearVector(frame[0].GetColumn(1), Vector3f(0, 1, 0), 0.0f));
    EXPECT_TRUE(NearVector(frame[0].GetColumn(0), Vector3f(1, 0, 0), 0.0f));
}
