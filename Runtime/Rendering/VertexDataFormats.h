#pragma once
// The vertex formats of the vertex-data code, known by mask from the start.
#include "Runtime/Rendering/PredefinedVertexFormats.h"

extern PredefinedVertexFormat kNormalOnlyVertexFormat;
extern PredefinedVertexFormat kPositionColorUVVertexFormat;
extern PredefinedVertexFormat kPositionColorUVTangentVertexFormat;
extern PredefinedVertexFormat kPositionNormalColorUVTangentVertexFormat;
