#pragma once
// Shader properties that cameras set. The main texture's four handles lie
// side by side: texture, scale-and-offset, texel size, HDR decode values.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kCameraDepthTextureProperty;
extern FastPropertyName kCameraDepthNormalsTextureProperty;
extern FastPropertyName kLastCameraDepthTextureProperty;
extern FastPropertyName kLastCameraDepthNormalsTextureProperty;
extern FastPropertyName kCameraReflectionProperty;
extern FastPropertyName kCameraMainTexProperties[4];
extern FastPropertyName kCameraDepthTextureScaleOffsetProperty;
extern FastPropertyName kCameraDepthNormalsTextureScaleOffsetProperty;
extern FastPropertyName kLastCameraDepthTextureScaleOffsetProperty;
extern FastPropertyName kLastCameraDepthNormalsTextureScaleOffsetProperty;
