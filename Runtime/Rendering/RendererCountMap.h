#pragma once
// How many of each game object's renderers are in the scene, keyed by the
// game object's instance ID. Made by a runtime initialise entry, freed by its
// clean-up. Main thread only.
#include <cstdint>

#include "Runtime/Core/IntHashMap.h"
#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Objects/ObjectTypes.h"

struct RendererCountMap
{
    IntHashMap<InstanceID, int32_t> counts{kMemHashMap};
};

// Null outside the runtime.
RendererCountMap* GetRendererCountMap();
const StaticObjectHolder<RendererCountMap>& GetRendererCountMapHolder();
