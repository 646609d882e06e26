#pragma once
// The shadow map that forward shadow collection sets.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kForwardShadowMapProperty;
