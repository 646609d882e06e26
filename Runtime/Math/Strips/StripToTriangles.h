#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabel.h"

template<typename T> class dynamic_array;
struct AABB;
struct SceneRendererSet;

// Triangle i of a strip is indices i, i + 1, i + 2; it is degenerate when two
// of them are equal. Odd triangles get their first two indices exchanged so
// that every triangle keeps the strip's winding.
size_t CountTrianglesInStrip(const uint16_t* strip, size_t count);
size_t CountTrianglesInStrip32(const uint32_t* strip, size_t count);

// The output has room for 3 x the triangle count.
void StripToTriangles(const uint16_t* strip, size_t count, uint16_t* triangles);
void StripToTriangles(const uint16_t* strip, size_t count, uint32_t* triangles);
void StripToTriangles(const uint32_t* strip, size_t count, uint32_t* triangles);

// Appends the triangles after the array's existing entries; false (array
// unchanged) when it cannot grow.
bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles);
bool AppendStripTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
bool AppendStripTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles);

// The renderer change tracker's per-renderer record: the set's box array as
// it was when the record was made, and a slot the tracker fills (-1 at first).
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
