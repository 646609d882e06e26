#pragma once
// Header-only: the renderers that culling sees, with one world box per node;
// the renderer change tracker hands it to the job-record callbacks.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"

struct SceneRendererSet
{
    dynamic_array<AABB> boundingBoxes{kMemDynamicArray};
};
