#pragma once
// The sources of the two packers of InstancingMemberList.

#include <cstdint>

#include "Runtime/GfxDevice/InstancingProperties.h"

class Matrix4x4f;
class RenderNodeQueue;
struct RenderNodeRunItem;

// A scripted or command-buffer draw: per-instance arrays of one sheet, and
// the object-to-world matrices (at least first + count of them).
struct PropertySheetInstances
{
    const Matrix4x4f* matrices;
    const ShaderValueBlock* sheet;
};

// A batch of render nodes; instance k of the packed range is item first + k.
struct RenderNodeInstances
{
    const RenderNodeRunItem* items;
    const RenderNodeQueue* queue;
};

// False, with its warning, when the batch's first node is not a sprite renderer's.
bool CheckSpriteRendererBatch(const RenderNodeRunItem& firstItem, const RenderNodeQueue& queue);
