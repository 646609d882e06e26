#pragma once
// The generator of sprite identifiers, made by the runtime start and freed
// by its clean-up. Main thread only.
#include "Runtime/Core/IndexFreeList.h"
#include "Runtime/Core/RegisteredStatic.h"

struct SpriteIDGenerator
{
    IndexFreeList ids{kMemUtility};
};

// Null outside the runtime.
SpriteIDGenerator* GetSpriteIDGenerator();
const StaticObjectHolder<SpriteIDGenerator>& GetSpriteIDGeneratorHolder();
