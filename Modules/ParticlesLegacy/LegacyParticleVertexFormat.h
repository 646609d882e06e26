#pragma once
// The vertex format of legacy particle quads.
#include "Runtime/Rendering/PredefinedVertexFormats.h"

extern PredefinedVertexFormat kLegacyParticleVertexFormat;
