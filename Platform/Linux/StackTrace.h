#pragma once
// The calling thread's call stack as engine text, one line per frame,
// innermost first, each line ended by a line feed. Frames the C library
// cannot name are asked of the scripting runtime, which knows the code its
// compiler generated.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// At most 128 frames; with skip 0 the first line is GetStackTrace's own frame.
EngineString GetStackTrace(int32_t skip);
// Appends the lines of count frames, leaving out the first skip frames (a
// frame the C library gives no text for is left out without a line).
void AppendStackTraceLines(void* const* frames, int32_t count, int32_t skip, EngineString& text);

// What the lines are made with: the C library's symbol texts (one block,
// released with free) and the runtime's name of generated code (null when
// it has none). The scripting runtime sits above this layer: the player's
// start-up installs its lookup, which is empty until then.
struct StackTraceCalls
{
    char** (*symbols)(void* const* frames, int count) = nullptr;
    const char* (*managedCodeName)(void* address) = nullptr;
};
// The calls in use; the system's until replaced.
StackTraceCalls& GetStackTraceCalls();
// Fills the log's trace text through GetStackTrace; installed by the player's start-up.
void InstallNativeStackTraceForLog();
