#include "Runtime/Rendering/VertexDataFormats.h"

PredefinedVertexFormat kNormalOnlyVertexFormat;
PredefinedVertexFormat kPositionColorUVVertexFormat;
PredefinedVertexFormat kPositionColorUVTangentVertexFormat;
PredefinedVertexFormat kPositionNormalColorUVTangentVertexFormat;

namespace
{
const bool g_VertexDataFormatsRequested = [] {
    RegisterCachedLookup(kNormalOnlyVertexFormat, 2);
    RegisterCachedLookup(kPositionColorUVVertexFormat, 13);
    RegisterCachedLookup(kPositionColorUVTangentVertexFormat, 141);
    RegisterCachedLookup(kPositionNormalColorUVTangentVertexFormat, 143);
    return true;
}();
} // namespace
