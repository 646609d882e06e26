#pragma once
// Shader properties of real-time global illumination output.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kGIOneOverOutputBoostProperty;
extern FastPropertyName kGIMaxOutputValueProperty;
extern FastPropertyName kGIUseLinearSpaceProperty;
