#include "Runtime/Player/Geometry/VertexWelding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Tests/Support/LogCapture.h"

namespace
{
template<typename T> void Fill(dynamic_array<T>& array, const std::vector<T>& values)
{
    array.clear();
    for (const T& value : values)
        array.push_back(value);
}

template<typename T> std::vector<T> Values(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    // Bit patterns: the kept vertex must be the first occurrence, sign of zero included.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

const Vector3f kA(1.0f, 2.0f, 3.0f);
const Vector3f kB(-4.0f, 0.5f, 8.0f);
const Vector3f kC(0.0f, 0.0f, 1e-30f);
} // namespace

TEST(WeldVerticesByPosition, MergesRepeatedPositionsAndRewritesIndices)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> vertices;
        std::vector<uint32_t> indices;
        bool merged;
        std::vector<Vector3f> welded;
        std::vector<int32_t> remap;
        std::vector<uint32_t> rewritten;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"empty", {}, {}, false, {}, {}, {}},
        {"ABA", {kA, kB, kA}, {0, 1, 2}, true, {kA, kB}, {0, 1, 0}, {0, 1, 0}},
        {"ABA other indices", {kA, kB, kA}, {2, 2, 1}, true, {kA, kB}, {0, 1, 0}, {0, 0, 1}},
        {"zero and negative zero", {Vector3f(0, 0, 0), Vector3f(-0.0f, 0, 0)}, {1, 0}, true, {Vector3f(0, 0, 0)},
         {0, 0}, {0, 0}},
        {"NaN never merges", {Vector3f(nan, 1, 2), Vector3f(nan, 1, 2)}, {0, 1}, false,
         {Vector3f(nan, 1, 2), Vector3f(nan, 1, 2)}, {0, 1}, {0, 1}},
        {"all unique", {kA, kB, kC}, {2, 1, 0}, false, {kA, kB, kC}, {0, 1, 2}, {2, 1, 0}},
        {"later duplicates keep first order", {kC, kA, kC, kB, kA, kC}, {5, 4, 3, 2, 1, 0}, true, {kC, kA, kB},
         {0, 1, 0, 2, 1, 0}, {0, 1, 2, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint32_t> indices;
        dynamic_array<int32_t> remap;
        Fill(vertices, c.vertices);
        Fill(indices, c.indices);
        EXPECT_EQ(WeldVerticesByPosition(vertices, indices, remap), c.merged);
        ASSERT_EQ(vertices.size(), c.welded.size());
        for (size_t i = 0; i < c.welded.size(); ++i)
            EXPECT_TRUE(SameBits(vertices[i], c.welded[i])) << i;
        EXPECT_EQ(Values(remap), c.remap);
        EXPECT_EQ(Values(indices), c.rewritten);
    }
}

TEST(WeldVerticesByPosition, ManyVerticesInFewBucketsAllFindTheirFirstOccurrence)
{
    // Coordinates differing only in low bits crowd the chains.
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint32_t> indices;
    dynamic_array<int32_t> remap;
    const int unique = 3000;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < unique; ++i)
            vertices.push_back(Vector3f(1.0f + static_cast<float>(i) * 1e-6f, 1.0f, 1.0f));
    for (uint32_t i = 0; i < 2 * unique; ++i)
        indices.push_back(i);
    ASSERT_TRUE(WeldVerticesByPosition(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), static_cast<size_t>(unique));
    for (int i = 0; i < 2 * unique; ++i)
        ASSERT_EQ(remap[i], i % unique) << i;
}

TEST(WeldVertices, WeightsWithinTheToleranceAndSameBonesMerge)
{
    struct Case
    {
        const char* name;
        float secondWeight;
        int32_t secondBone;
        bool merged;
    };
    const Case cases[] = {
        {"2e-6 apart stay", 0.5f + 2e-6f, 3, false},
        {"5e-7 apart merge", 0.5f + 5e-7f, 3, true},
        {"equal weights, other bone stays", 0.5f, 4, false},
        {"equal", 0.5f, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices;
        dynamic_array<BoneWeights4> weights;
        dynamic_array<uint32_t> indices;
        dynamic_array<int32_t> remap;
        Fill(vertices, {kA, kA});
        BoneWeights4 first = {{0.5f, 0.25f, 0.25f, 0.0f}, {3, 1, 2, 0}};
        BoneWeights4 second = first;
        second.weight[0] = c.secondWeight;
        second.boneIndex[0] = c.secondBone;
        Fill(weights, {first, second});
        Fill(indices, {1u, 0u});
        EXPECT_EQ(WeldVertices(vertices, weights, indices, remap), c.merged);
        EXPECT_EQ(vertices.size(), c.merged ? 1u : 2u);
        EXPECT_EQ(weights.size(), c.merged ? 1u : 2u);
        EXPECT_EQ(weights[0].weight[0], 0.5f);
        const std::vector<uint32_t> rewritten = c.merged ? std::vector<uint32_t>{0, 0} : std::vector<uint32_t>{1, 0};
        EXPECT_EQ(Values(indices), rewritten);
    }
}

TEST(WeldVertices, BadInputIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        size_t weightCount;
        const char* message;
    };
    const Case cases[] = {
        {"index equal to the vertex count", {0, 1, 3}, 0, "vertex index 3 is not below the vertex count 3"},
        {"huge index", {0xffffffffu}, 0, "vertex index 4294967295 is not below"},
        {"weights for some vertices only", {0, 1, 2}, 2, "do not match the vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvix::test::LogCapture log;
        dynamic_array<Vector3f> vertices;
        dynamic_array<BoneWeights4> weights;
        dynamic_array<uint32_t> indices;
        dynamic_array<int32_t> remap;
        Fill(vertices, {kA, kB, kA});
        Fill(indices, c.indices);
        for (size_t i = 0; i < c.weightCount; ++i)
            weights.push_back(BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
        EXPECT_FALSE(WeldVertices(vertices, weights, indices, remap));
        EXPECT_EQ(vertices.size(), 3u);
        EXPECT_EQ(Values(indices), c.indices);
        EXPECT_EQ(weights.size(), c.weightCount);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
}
