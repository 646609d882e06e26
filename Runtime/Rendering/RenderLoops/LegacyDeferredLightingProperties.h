#pragma once
// Shader properties of the legacy deferred lighting pass.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kLegacyDeferredProperties[7];
