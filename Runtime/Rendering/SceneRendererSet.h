#pragma once
// Header-only: the renderer change tracker hands this set to the job-record
// callbacks of the strip unit, which sits in the math layer far below.
// The renderers that culling sees, with one world box per node.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Math/AABB.h"

struct SceneRendererSet
{
    dynamic_array<AABB> boundingBoxes{kMemDynamicArray};
};
