#include "Modules/ParticlesLegacy/LegacyParticleVertexFormat.h"

PredefinedVertexFormat kLegacyParticleVertexFormat;

namespace
{
const bool g_LegacyParticleVertexFormatRequested = [] {
    RegisterCachedLookup(kLegacyParticleVertexFormat, 159);
    return true;
}();
} // namespace
