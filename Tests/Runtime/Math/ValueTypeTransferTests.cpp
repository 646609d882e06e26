#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Tests/Runtime/Math/MathTransferRecorder.h"

using math_test::MathTransferRecorder;
using math_test::MathTransferReplayer;
using math_test::TransferNode;

namespace
{
struct ExpectedNode
{
    int depth;
    const char* name;
    const char* type;
    std::uint32_t metaFlags;
    int version;
};

template<class T> std::vector<TransferNode> Record(T& value)
{
    MathTransferRecorder recorder;
    recorder.Transfer(value, "field");
    return recorder.nodes;
}

void ExpectLayout(const std::vector<TransferNode>& nodes, const std::vector<ExpectedNode>& expected)
{
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i].depth, expected[i].depth) << i;
        EXPECT_EQ(nodes[i].name, expected[i].name) << i;
        EXPECT_EQ(nodes[i].type, expected[i].type) << i;
        EXPECT_EQ(nodes[i].metaFlags, expected[i].metaFlags) << i;
        EXPECT_EQ(nodes[i].version, expected[i].version) << i;
    }
}
} // namespace

TEST(ValueTypeTransfer, VectorsAndQuaternionAreFlaggedCompoundsOfFloats)
{
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(1, 2, 3, 4);
    ExpectLayout(Record(v2), {{0, "field", "Vector2f", 0x200000, 1}, {1, "x", "float", 0, 1}, {1, "y", "float", 0, 1}});
    ExpectLayout(Record(v3), {{0, "field", "Vector3f", 0x200000, 1},
                              {1, "x", "float", 0, 1},
                              {1, "y", "float", 0, 1},
                              {1, "z", "float", 0, 1}});
    ExpectLayout(Record(v4), {{0, "field", "Vector4f", 0x200000, 1},
                              {1, "x", "float", 0, 1},
                              {1, "y", "float", 0, 1},
                              {1, "z", "float", 0, 1},
                              {1, "w", "float", 0, 1}});
    ExpectLayout(Record(q), {{0, "field", "Quaternionf", 0x200000, 1},
                             {1, "x", "float", 0, 1},
                             {1, "y", "float", 0, 1},
                             {1, "z", "float", 0, 1},
                             {1, "w", "float", 0, 1}});
}

TEST(ValueTypeTransfer, RectfHasVersion2AndRectIntIntChildren)
{
    Rectf rf(1, 2, 3, 4);
    RectInt ri(1, 2, 3, 4);
    ExpectLayout(Record(rf), {{0, "field", "Rectf", 0, 2},
                              {1, "x", "float", 0, 1},
                              {1, "y", "float", 0, 1},
                              {1, "width", "float", 0, 1},
                              {1, "height", "float", 0, 1}});
    ExpectLayout(Record(ri), {{0, "field", "RectInt", 0, 1},
                              {1, "x", "int", 0, 1},
                              {1, "y", "int", 0, 1},
                              {1, "width", "int", 0, 1},
                              {1, "height", "int", 0, 1}});
}

TEST(ValueTypeTransfer, BoxesNestTheirVectorFields)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    ExpectLayout(Record(box), {{0, "field", "AABB", 0, 1},
                               {1, "m_Center", "Vector3f", 0x200000, 1},
                               {2, "x", "float", 0, 1},
                               {2, "y", "float", 0, 1},
                               {2, "z", "float", 0, 1},
                               {1, "m_Extent", "Vector3f", 0x200000, 1},
                               {2, "x", "float", 0, 1},
                               {2, "y", "float", 0, 1},
                               {2, "z", "float", 0, 1}});
    BoundsInt bounds{{1, 2, 3}, {4, 5, 6}};
    ExpectLayout(Record(bounds), {{0, "field", "BoundsInt", 0, 1},
                                  {1, "m_Position", "int3_storage", 0, 1},
                                  {2, "x", "int", 0, 1},
                                  {2, "y", "int", 0, 1},
                                  {2, "z", "int", 0, 1},
                                  {1, "m_Size", "int3_storage", 0, 1},
                                  {2, "x", "int", 0, 1},
                                  {2, "y", "int", 0, 1},
                                  {2, "z", "int", 0, 1}});
}

TEST(ValueTypeTransfer, Matrix4x4fStreamsRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    const std::vector<TransferNode> nodes = Record(m);
    ASSERT_EQ(nodes.size(), 17u);
    EXPECT_EQ(nodes[0].type, "Matrix4x4f");
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const TransferNode& node = nodes[1 + row * 4 + column];
            EXPECT_EQ(node.name, "e" + std::to_string(row) + std::to_string(column));
            EXPECT_EQ(node.type, "float");
            EXPECT_EQ(node.value, double(column * 4 + row)) << node.name;
        }
}

TEST(ValueTypeTransfer, ReadingBackFillsEveryField)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i) * 1.5f;
    std::vector<double> values;
    for (const TransferNode& node : Record(m))
        if (node.type == "float")
            values.push_back(node.value);
    Matrix4x4f copy;
    copy.SetZero();
    MathTransferReplayer replayer(values);
    copy.Transfer(replayer);
    EXPECT_EQ(replayer.consumed(), 16u);
    EXPECT_TRUE(copy == m);

    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    std::vector<double> boxValues;
    for (const TransferNode& node : Record(box))
        if (node.type == "float")
            boxValues.push_back(node.value);
    AABB boxCopy(Vector3f::zero, Vector3f::zero);
    MathTransferReplayer boxReplayer(boxValues);
    boxCopy.Transfer(boxReplayer);
    EXPECT_EQ(boxCopy.m_Center, box.m_Center);
    EXPECT_EQ(boxCopy.m_Extent, box.m_Extent);
}
