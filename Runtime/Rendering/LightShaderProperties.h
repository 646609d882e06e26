#pragma once
// Shader properties that lights and halos set.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kLightTextureB0Property;
extern FastPropertyName kLightTexture0Property;
extern FastPropertyName kLightShadowMapTextureProperty;
extern FastPropertyName kHaloFalloffProperty;
extern FastPropertyName kLightPosProperty;
extern FastPropertyName kLightDirProperty;
extern FastPropertyName kLightColorProperty;
extern FastPropertyName kLightAsQuadProperty;
extern FastPropertyName kLightmapHDRProperty;
extern FastPropertyName kDynamicLightmapHDRProperty;
