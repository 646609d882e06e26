#pragma once
// Shader properties of terrain rendering and wind.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kTerrainMainTexProperty;
extern FastPropertyName kWindQualityProperty;
