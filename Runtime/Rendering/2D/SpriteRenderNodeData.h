#pragma once
// What a sprite renderer leaves in its render node's custom draw data, and
// the renderer kind that tells such a node from the nodes of other renderers.

#include <cstdint>

inline constexpr uint8_t kRenderNodeSpriteRenderer = 5;

struct SpriteRenderNodeData
{
    float color[4];
    // 0 or 1.
    uint8_t flipX;
    uint8_t flipY;
};
