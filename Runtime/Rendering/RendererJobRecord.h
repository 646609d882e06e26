#pragma once
// The renderer change tracker's per-renderer record: the set's box array as
// it was when the record was made, and a slot the tracker fills (-1 at first).
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

struct AABB;
struct SceneRendererSet;

struct RendererJobRecord
{
    const AABB* boundingBoxes;
    int32_t index;
};
static_assert(sizeof(RendererJobRecord) == 16, "the tracker allocates 16-byte records");

void InitJobRecord(RendererJobRecord& record, const SceneRendererSet& context);
// 16 bytes, alignment 16, under the label.
RendererJobRecord* NewJobRecord(const SceneRendererSet& context, MemoryLabel label);
// The form the tracker installs for renderer types with an extra argument.
RendererJobRecord* NewJobRecord(const SceneRendererSet& context, const void* ignored, MemoryLabel label);
void FreeJobRecord(RendererJobRecord* record, MemoryLabel label);
