#pragma once
// The shadow map that screen-space shadows set.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kScreenSpaceShadowMapProperty;
