#pragma once
// Vertex formats that engine units ask for by channel mask before the
// program entry, so that drawing them later needs no lookup. Registration
// fills a fixed table; the graphics start builds each mask's format and the
// graphics stop drops them. Main thread only.
#include <cstdint>

class VertexFormat;

struct PredefinedVertexFormat
{
    uint32_t channelMask;
    // Null while graphics is not running.
    VertexFormat* format;
};

inline constexpr int kMaxPredefinedVertexFormats = 20;

// Sets the record's mask, clears its format and appends it; returns its
// place. One record more than the table holds ends the process with its
// message.
int RegisterCachedLookup(PredefinedVertexFormat& record, uint32_t channelMask);

int GetPredefinedVertexFormatCount();
PredefinedVertexFormat* GetPredefinedVertexFormat(int index);

// Each channel in its default format (position, normal and tangent floats,
// colour four bytes, texture coordinates two floats), one stream.
void CreatePredefinedVertexFormats();
void ClearPredefinedVertexFormats();
