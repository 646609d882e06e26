#pragma once
// The calling thread's call stack as engine text.

#include <cstdint>

#include "Runtime/Core/EngineString.h"

// At most 128 frames, one symbolised frame per line, starting with the
// caller's frame after framesToSkip more; empty when the stack cannot be
// walked or no memory is left for the text.
void GetNativeStackTrace(EngineString& out, int32_t framesToSkip);
