#pragma once
// Shader properties of the motion-vector pass.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kMotionVectorProperties[7];
