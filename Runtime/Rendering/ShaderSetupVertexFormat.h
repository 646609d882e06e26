#pragma once
// The vertex format of the shader set-up's own draws.
#include "Runtime/Rendering/PredefinedVertexFormats.h"

extern PredefinedVertexFormat kShaderSetupVertexFormat;
