#pragma once
// The texture property that particle systems set.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kParticleMainTexProperty;
