#include "Runtime/Math/Packing/RectanglePacker.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(PackNode, InsertCases)
{
    struct Case
    {
        const char* name;
        float pageW, pageH;
        std::vector<Vector2f> rects;
        bool align, scale;
        float padding;
        // Per rectangle: placed, position, size after insertion.
        std::vector<bool> placed;
        std::vector<Vector2f> positions;
        std::vector<Vector2f> sizes;
    };
    const Case cases[] = {
        {"padding waived at far borders", 64, 64, {{64, 64}}, false, false, 2, {true}, {{0, 0}}, {{64, 64}}},
        {"side by side",
         64,
         32,
         {{32, 32}, {32, 32}},
         false,
         false,
         0,
         {true, true},
         {{0, 0}, {32, 0}},
         {{32, 32}, {32, 32}}},
        {"scaled into the page", 64, 64, {{100, 50}}, false, true, 0, {true}, {{0, 0}}, {{64, 32}}},
        {"refused without scaling", 64, 64, {{100, 50}}, false, false, 0, {false}, {{0, 0}}, {{100, 50}}},
        {"third does not fit",
         64,
         32,
         {{32, 32}, {32, 32}, {1, 1}},
         false,
         false,
         0,
         {true, true, false},
         {{0, 0}, {32, 0}, {0, 0}},
         {{32, 32}, {32, 32}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackNode root(0, 0, c.pageW, c.pageH, PackNode::kEdgeAll);
        for (size_t i = 0; i < c.rects.size(); ++i)
        {
            float w = c.rects[i].x, h = c.rects[i].y;
            PackNode* leaf = root.Insert(w, h, c.align, c.scale, c.padding, c.padding);
            ASSERT_EQ(c.placed[i], leaf != nullptr) << i;
            if (leaf != nullptr)
            {
                EXPECT_EQ(c.positions[i].x, leaf->x);
                EXPECT_EQ(c.positions[i].y, leaf->y);
                EXPECT_TRUE(leaf->used);
            }
            EXPECT_FLOAT_EQ(c.sizes[i].x, w);
            EXPECT_FLOAT_EQ(c.sizes[i].y, h);
        }
    }
}

TEST(PackNode, AlignmentSplitsAtMultiplesOfFour)
{
    PackNode root(0, 0, 64, 64, PackNode::kEdgeAll);
    float w = 5, h = 5;
    PackNode* leaf = root.Insert(w, h, true, false, 1, 1);
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(0, leaf->x);
    EXPECT_EQ(0, leaf->y);
    EXPECT_EQ(8, leaf->width);
    EXPECT_EQ(8, leaf->height);
    // The first split is horizontal (a tie), at 8.
    ASSERT_NE(nullptr, root.children[0]);
    EXPECT_EQ(8, root.children[0]->height);
    EXPECT_EQ(8, root.children[1]->y);
    EXPECT_EQ(PackNode::kEdgeLeft | PackNode::kEdgeRight | PackNode::kEdgeBottom, root.children[0]->edges);
    EXPECT_EQ(PackNode::kEdgeLeft | PackNode::kEdgeRight | PackNode::kEdgeTop, root.children[1]->edges);
}

TEST(PackNode, ResetKeepsTheRectangle)
{
    PackNode root(0, 0, 64, 64, PackNode::kEdgeAll);
    float w = 10, h = 10;
    ASSERT_NE(nullptr, root.Insert(w, h, false, false, 0, 0));
    root.Reset();
    EXPECT_EQ(nullptr, root.children[0]);
    EXPECT_FALSE(root.used);
    EXPECT_EQ(0, root.edges);
    EXPECT_EQ(64, root.width);
}

TEST(PackNode, SizesThatAreNotNumbersAndPaddingsBeyondTheLeafAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int kNearEdges = PackNode::kEdgeLeft | PackNode::kEdgeBottom;
    struct Case
    {
        const char* name;
        float w, h, paddingX, paddingY;
        int edges;
    };
    const Case cases[] = {
        {"width NaN", nan, 5, 0, 0, PackNode::kEdgeAll},
        {"height NaN", 5, nan, 0, 0, PackNode::kEdgeAll},
        // Away from the right and top borders padding is never waived.
        {"padding x beyond the leaf", 4, 4, 70, 0, kNearEdges},
        {"padding y beyond the leaf", 4, 4, 0, 70, kNearEdges},
    };
    for (const Case& c : cases)
    {
        PackNode root(0, 0, 64, 64, c.edges);
        float w = c.w, h = c.h;
        EXPECT_EQ(root.Insert(w, h, false, false, c.paddingX, c.paddingY), nullptr) << c.name;
        EXPECT_FALSE(root.used) << c.name;
        EXPECT_EQ(root.children[0], nullptr) << c.name;
        // The page still takes a proper rectangle afterwards.
        float fitW = 8, fitH = 8;
        EXPECT_NE(root.Insert(fitW, fitH, false, false, 0, 0), nullptr) << c.name;
    }
}

TEST(PackNode, AnAlignedSplitThatCannotShrinkTheLeafTakesIt)
{
    // 4 + 9 rounds up to 16; the next split would be at 16 again, so the
    // 16 x 4 leaf holds the rectangle instead of splitting forever.
    PackNode root(0, 0, 64, 64, PackNode::kEdgeAll);
    float w = 4, h = 2;
    PackNode* leaf = root.Insert(w, h, true, false, 9, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->used);
    EXPECT_EQ(leaf->x, 0);
    EXPECT_EQ(leaf->y, 0);
    EXPECT_EQ(leaf->width, 16);
    EXPECT_EQ(leaf->height, 4);
}

namespace
{
struct PackResult
{
    bool ok;
    int pages;
    std::vector<Vector2f> positions;
    std::vector<int> pageIndices;
    std::vector<Vector2f> sizes;
};

PackResult Pack(const std::vector<Vector2f>& input, int pageW, int pageH, float padding, const bool* cancel = nullptr)
{
    dynamic_array<Vector2f> sizes(kMemTempAlloc);
    for (const Vector2f& s : input)
        sizes.push_back(s);
    dynamic_array<Vector2f> positions(kMemTempAlloc);
    dynamic_array<int> pageIndices(kMemTempAlloc);
    PackResult r;
    r.pages = -1;
    r.ok = PackRects(sizes, pageW, pageH, positions, pageIndices, r.pages, padding, cancel);
    r.positions.assign(positions.begin(), positions.end());
    r.pageIndices.assign(pageIndices.begin(), pageIndices.end());
    r.sizes.assign(sizes.begin(), sizes.end());
    return r;
}
} // namespace

TEST(PackRects, NeverReturnsToAPageItLeft)
{
    // The second overflows page 0; the third would fit there but stays on 1.
    PackResult r = Pack({{32, 64}, {48, 48}, {16, 16}}, 64, 64, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(2, r.pages);
    EXPECT_EQ((std::vector<int>{0, 1, 1}), r.pageIndices);
}

TEST(PackRects, ScalesOversizedRectanglesIntoFullWidthLeaves)
{
    // Below the 10 x 10 a leaf spans the page's width: the 200 x 100 is
    // scaled to that width there, and the scaled size is written back.
    PackResult r = Pack({{10, 10}, {200, 100}}, 64, 64, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(1, r.pages);
    EXPECT_EQ(0, r.pageIndices[1]);
    EXPECT_EQ(0, r.positions[1].x);
    EXPECT_EQ(10, r.positions[1].y);
    EXPECT_FLOAT_EQ(64, r.sizes[1].x);
    EXPECT_FLOAT_EQ(32, r.sizes[1].y);
    EXPECT_FLOAT_EQ(10, r.sizes[0].x);
}

TEST(PackRects, BadArgumentsFailWithNoPages)
{
    struct Case
    {
        const char* name;
        int pageW, pageH;
        float padding;
        bool ok;
    };
    const Case cases[] = {
        {"negative padding", 64, 64, -1, false},
        {"negative width", -1, 64, 0, false},
        {"negative height", 64, -1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackResult r = Pack({{8, 8}}, c.pageW, c.pageH, c.padding);
        EXPECT_EQ(c.ok, r.ok);
        EXPECT_EQ(0, r.pages);
    }
    PackResult empty = Pack({}, 64, 64, 0);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(0, empty.pages);

    const bool cancelled = true;
    PackResult r = Pack({{8, 8}}, 64, 64, 0, &cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(0, r.pages);
}

TEST(PackRects, PlacedRectanglesNeverOverlap)
{
    std::vector<Vector2f> input;
    for (int i = 0; i < 200; ++i)
        input.push_back(Vector2f(static_cast<float>(4 + (i * 37) % 29), static_cast<float>(4 + (i * 53) % 31)));
    PackResult r = Pack(input, 128, 128, 1);
    ASSERT_TRUE(r.ok);
    for (size_t a = 0; a < input.size(); ++a)
    {
        EXPECT_LE(r.positions[a].x + r.sizes[a].x, 128.5f);
        EXPECT_LE(r.positions[a].y + r.sizes[a].y, 128.5f);
        for (size_t b = a + 1; b < input.size(); ++b)
        {
            if (r.pageIndices[a] != r.pageIndices[b])
                continue;
            bool apart = r.positions[a].x + r.sizes[a].x <= r.positions[b].x ||
                         r.positions[b].x + r.sizes[b].x <= r.positions[a].x ||
                         r.positions[a].y + r.sizes[a].y <= r.positions[b].y ||
                         r.positions[b].y + r.sizes[b].y <= r.positions[a].y;
            EXPECT_TRUE(apart) << a << " " << b;
        }
    }
}
