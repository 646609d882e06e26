#pragma once
// Shader properties that the deferred lighting pass sets.
#include "Runtime/Rendering/FastPropertyName.h"

extern FastPropertyName kDeferredProperties[20];
