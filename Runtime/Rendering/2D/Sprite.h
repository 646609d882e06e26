#pragma once

#include "Runtime/Math/Polygons/Polygon2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Rendering/Texture/Texture.h"

#include <cstdint>
#include <vector>

// A sprite: a rectangle of a texture's pixels with a pivot and a scale to
// world units, and the shapes derived from its opaque pixels.
class Sprite : public NamedObject
{
public:
    explicit Sprite(MemoryLabel label = kMemSprites, ObjectCreationMode mode = kObjectCreateNormal);

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // What drawing the sprite needs: its texture and its rectangle there,
    // in pixels.
    struct RenderData
    {
        PPtr<Texture> texture;
        Rectf textureRect{0, 0, 0, 0};
    };
    const RenderData& GetRenderData() const { return m_RenderData; }
    void SetRenderData(Texture* texture, const Rectf& textureRect);
    // The sprite's own rectangle, in pixels.
    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }

    // The pixels of the sprite rectangle (RGBA, rows of width pixels), as read
    // from its texture; empty when the texture is not readable.
    void SetRectPixels(const uint8_t* rgba, int width, int height);
    void SetPivot(const Vector2f& pivotInPixels) { m_Pivot = pivotInPixels; }
    void SetPixelsToUnits(float pixelsPerUnit) { m_PixelsToUnits = pixelsPerUnit; }
    void SetExtrude(int extrude) { m_Extrude = extrude; }
    int GetExtrude() const { return m_Extrude; }

    // The user's physics outline paths, in sprite units.
    Polygon2DPathList m_PhysicsShape;

    // Fills the paths with the generated outline in sprite units (pixels
    // relative to the pivot over pixels per unit). A negative extrusion takes
    // the sprite's own; detail is 0 (coarse) to 1 (fine).
    static void GenerateOutline(const Sprite& sprite, uint8_t alphaTolerance, uint8_t holes, Polygon2DPathList& paths,
                                int extrusion, float detail);

private:
    RenderData m_RenderData;
    Rectf m_Rect{0, 0, 0, 0};
    std::vector<uint8_t> m_RectPixels;
    int m_RectWidth;
    int m_RectHeight;
    Vector2f m_Pivot;
    float m_PixelsToUnits;
    int m_Extrude;
};

// Class ID 213, with its factory.
void RegisterSpriteClass();
