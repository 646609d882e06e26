#include "Runtime/Rendering/Texture/SparseTextureVertexFormat.h"

PredefinedVertexFormat kSparseTextureVertexFormat;

namespace
{
const bool g_SparseTextureVertexFormatRequested = [] {
    RegisterCachedLookup(kSparseTextureVertexFormat, 15);
    return true;
}();
} // namespace
