#pragma once
// Shader properties that tilemaps set.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kTilemapMainTexProperty;
extern FastPropertyName kTilemapMainTexTexelSizeProperty;
