#pragma once
// The light texture that forward lighting sets.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kForwardLightTextureProperty;
