#pragma once
// The small vertex and index routines of CPU batching, shared by the
// render-node batching, the sprite and tilemap code and the device's own
// batching.

#include <cstdint>

#include "Runtime/Rendering/SharedMeshData.h"

class Matrix4x4f;

// What a batch job reads of one draw's source vertices.
struct BatchDrawLayout
{
    VertexChannelsInfo channels;
    VertexStreamInfo streams[VertexData::kMaxStreams];
    const uint8_t* data;
    uint32_t dataSize;
    uint32_t vertexCount;
};
static_assert(sizeof(BatchDrawLayout) == 96);

void MakeBatchDrawLayout(const VertexData& source, uint32_t vertexCount, BatchDrawLayout& out);

// Copies count 16-bit indices from source + byteOffset, each moved by
// destinationVertex - firstVertex. A strip continuing a buffer (destination
// vertex not 0) first repeats the previous output index and the first new
// one (a degenerate join); an odd strip repeats its last index. Returns the
// number of indices written.
uint32_t CopyIndicesWithOffset(uint16_t* output, const uint8_t* source, uint32_t byteOffset, uint32_t count,
                               uint32_t firstVertex, uint32_t destinationVertex, bool isStrip);
// Appends count indices at output[position] as they are, with the strip
// join and padding of CopyIndicesWithOffset; returns the new position.
uint32_t AppendStripIndices(uint16_t* output, uint32_t position, const uint16_t* source, uint32_t count,
                            bool isStrip);

// Writes vertexCount vertices from firstVertex of source in the combined
// layout of combinedMask (see TransformVerticesForBatch). Returns the number
// written: 0 when the layout cannot be read on the CPU.
uint32_t TransformBatchVertices(uint8_t* output, const Matrix4x4f& matrix, const BatchDrawLayout& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t combinedMask,
                                uint32_t transformFlags, int32_t passThrough);

// Position, normal and tangent in 32-bit floats where present, and the
// texture coordinates together a multiple of 4 bytes.
bool IsLayoutBatchable(const VertexChannelsInfo& channels);
// Same format and dimension for every copied channel of mask.
bool HaveSameCopiedChannelFormats(uint32_t mask, const VertexChannelsInfo& a, const VertexChannelsInfo& b);
// Every copied channel from the lowest copied bit of mask to the highest.
uint32_t ExpandCopiedChannelMask(uint32_t mask);

// Where a layout keeps the channels a batch job reads for combinedMask:
// position, normal and tangent in one stream as 32-bit floats (3, 3 and 4),
// the copied channels of combinedMask as one block in channel order in one
// stream, every vertex of the range inside the data. False otherwise.
struct BatchSourceOffsets
{
    const uint8_t* vertices;
    uint32_t stride;
    int32_t normalOffset;
    int32_t tangentOffset;
    const uint8_t* copiedBlock;
    uint32_t copiedStride;
    uint32_t copiedSize;
};
bool FindBatchSourceOffsets(const BatchDrawLayout& source, uint32_t firstVertex, uint32_t vertexCount,
                            uint32_t combinedMask, BatchSourceOffsets& out);
