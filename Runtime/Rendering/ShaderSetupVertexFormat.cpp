#include "Runtime/Rendering/ShaderSetupVertexFormat.h"

PredefinedVertexFormat kShaderSetupVertexFormat;

namespace
{
// Position, normal, colour and the first texture coordinate.
const bool g_ShaderSetupVertexFormatRequested = [] {
    RegisterCachedLookup(kShaderSetupVertexFormat, 15);
    return true;
}();
} // namespace
