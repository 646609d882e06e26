#include "Runtime/Rendering/2D/SpriteIDGenerator.h"

namespace
{
RegisteredStaticObjectHolder<SpriteIDGenerator> g_SpriteIDGenerator(kMemResource, "Sprite", "SpriteIDGenerator");
} // namespace

SpriteIDGenerator* GetSpriteIDGenerator()
{
    return g_SpriteIDGenerator.GetIfCreated();
}

const StaticObjectHolder<SpriteIDGenerator>& GetSpriteIDGeneratorHolder()
{
    return g_SpriteIDGenerator;
}
