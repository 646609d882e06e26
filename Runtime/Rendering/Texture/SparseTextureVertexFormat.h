#pragma once
// The vertex format of sparse-texture tile draws.
#include "Runtime/Rendering/PredefinedVertexFormats.h"

extern PredefinedVertexFormat kSparseTextureVertexFormat;
