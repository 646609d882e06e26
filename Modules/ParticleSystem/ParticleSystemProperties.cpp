#include "Modules/ParticleSystem/ParticleSystemProperties.h"

FastPropertyName kParticleMainTexProperty;

namespace
{
const bool g_PropertyNamesRequested = [] {
    FastPropertyName::Init(kParticleMainTexProperty, "_MainTex");
    return true;
}();
} // namespace
