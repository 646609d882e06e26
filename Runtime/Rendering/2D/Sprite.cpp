#include "Runtime/Rendering/2D/Sprite.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Math/Polygons/SpriteOutline.h"
#include "Runtime/Objects/TypeRegistry.h"

#include <algorithm>

namespace
{
TypeRecord s_SpriteType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kSpriteClassID = 213;

const Polygon2DPathList* GetSpritePhysicsShape(const Sprite& sprite)
{
    return &sprite.m_PhysicsShape;
}

const Polygon2DSpriteSource kSpriteSource = {GetSpritePhysicsShape, Sprite::GenerateOutline};

// Polygons sit below sprites: they reach them through this registration.
struct RegisterSpriteSource
{
    RegisterSpriteSource() { SetPolygon2DSpriteSource(&kSpriteSource); }
} gRegisterSpriteSource;
} // namespace

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PhysicsShape(kMemDefault), m_RectWidth(0), m_RectHeight(0), m_Pivot(0, 0),
      m_PixelsToUnits(100.0f), m_Extrude(1)
{
}

const TypeRecord* Sprite::GetClassType()
{
    return &s_SpriteType;
}

const TypeRecord* Sprite::GetType() const
{
    return &s_SpriteType;
}

void Sprite::SetRenderData(Texture* texture, const Rectf& textureRect)
{
    m_RenderData.texture = PPtr<Texture>(texture);
    m_RenderData.textureRect = textureRect;
}

void RegisterSpriteClass()
{
    RegisterConcreteClass(s_SpriteType, "Sprite", "Core", kSpriteClassID, NamedObject::GetClassType(),
                          static_cast<int32_t>(sizeof(Sprite)), &ProduceObjectOfClass<Sprite>);
}

void Sprite::SetRectPixels(const uint8_t* rgba, int width, int height)
{
    m_RectPixels.clear();
    m_RectWidth = m_RectHeight = 0;
    if (rgba == nullptr || width <= 0 || height <= 0)
        return;
    m_RectPixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    m_RectWidth = width;
    m_RectHeight = height;
}

void Sprite::GenerateOutline(const Sprite& sprite, uint8_t alphaTolerance, uint8_t holes, Polygon2DPathList& paths,
                             int extrusion, float detail)
{
    paths.FreeAll();
    if (sprite.m_RectPixels.empty())
    {
        LogMessage("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the "
                   "texture readable?",
                   0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    int dilation = extrusion < 0 ? sprite.m_Extrude : extrusion;
    dilation = std::clamp(dilation, 1, 32);
    const float outlineDetail = detail < 0 ? detail : 1.0f - std::clamp(detail, 0.0f, 1.0f);

    SpriteOutlineBuilder builder;
    GenerateSpriteOutlines(builder, sprite.m_RectPixels.data(), sprite.m_RectWidth, sprite.m_RectHeight, alphaTolerance,
                           holes, outlineDetail, 1.0f, dilation, 1);
    if (!paths.Resize(builder.outlines.size()))
        return;
    const float scale = sprite.m_PixelsToUnits > 0 ? 1.0f / sprite.m_PixelsToUnits : 1.0f;
    for (size_t i = 0; i < builder.outlines.size(); ++i)
    {
        const SpriteOutline outline = builder.GetOutline(static_cast<int>(i));
        Polygon2DPath& path = paths[i];
        if (!path.reserve(outline.points.size()))
            continue;
        for (const OutlinePoint& p : outline.points)
            path.push_back(Vector2f((p.x - sprite.m_Pivot.x) * scale, (p.y - sprite.m_Pivot.y) * scale));
    }
}
