#pragma once
// Shader properties that sprite rendering sets.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kSpriteRendererColorProperty;
extern FastPropertyName kSpriteFlipProperty;
