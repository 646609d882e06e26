#pragma once
// The texture property that VR and AR blits set.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kVRMainTexProperty;
