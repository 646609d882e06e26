#include "Runtime/Rendering/2D/Sprite.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<uint8_t> OpaqueBlock(int w, int h, int x0, int y0, int bw, int bh)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    for (int y = y0; y < y0 + bh; ++y)
    {
        for (int x = x0; x < x0 + bw; ++x)
            pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = 255;
    }
    return pixels;
}
} // namespace

TEST(Sprite, PolygonFromAnUnshapedSpriteIsItsOutlineInSpriteUnits)
{
    Sprite sprite;
    std::vector<uint8_t> pixels = OpaqueBlock(32, 32, 8, 8, 16, 16);
    sprite.SetRectPixels(pixels.data(), 32, 32);
    sprite.SetPivot(Vector2f(16, 16));
    sprite.SetPixelsToUnits(16);

    Polygon2D polygon;
    polygon.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    ASSERT_EQ(1u, polygon.GetPathCount());
    const Polygon2DPath& path = polygon.GetPath(0);
    ASSERT_GE(path.size(), 4u);
    // The block spans pixels 8..24 around the pivot 16: within about half a
    // unit of -0.5..0.5 once pushed out by the extrusion.
    for (const Vector2f& p : path)
    {
        EXPECT_LE(std::abs(p.x), 0.5f + 0.2f);
        EXPECT_LE(std::abs(p.y), 0.5f + 0.2f);
    }
}

TEST(Sprite, PhysicsShapeWinsOverTheGeneratedOutline)
{
    Sprite sprite;
    sprite.m_PhysicsShape.Resize(1);
    sprite.m_PhysicsShape[0].push_back(Vector2f(3, 4));
    Polygon2D polygon;
    polygon.GenerateFromSprite(sprite, Vector2f(1, 1), 200, 1, 0.25f);
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(Vector2f(4, 5), polygon.GetPath(0)[0]);
}

TEST(Sprite, UnreadablePixelsAreReported)
{
    Sprite sprite;
    orvix::test::LogMessageRecorder recorder;
    Polygon2D polygon;
    polygon.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    EXPECT_EQ(0u, polygon.GetPathCount());
    EXPECT_EQ(1u, recorder.CountContaining(
                      "Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                      "the texture readable?"));
}
