#pragma once
// The classes the player settings refer to live in libraries above them; the
// stored references only need the class names, which these stand-ins give.
#include "Runtime/Objects/TypeRegistry.h"

struct StoredTexture2DClass
{
    static const TypeRecord* GetClassType();
};

struct StoredSpriteClass
{
    static const TypeRecord* GetClassType();
};
