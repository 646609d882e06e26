#include "Modules/ParticleSystem/ParticleSystemProperties.h"

FastPropertyName kParticleMainTexProperty;

namespace
{
const bool g_ParticleSystemPropertiesRequested = [] {
    FastPropertyName::Init(kParticleMainTexProperty, "_MainTex");
    return true;
}();
} // namespace
