#pragma once
// Native side of OrvixEngine.ColorUtility.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

#include "Runtime/Mono/ScriptingRuntime.h"

class EngineString;
struct ColorRGBA8;

namespace ColorUtilityBindings
{
// The out colour is written in every case: opaque white when parsing fails.
bool TryParseHtmlColor(const EngineString& text, ColorRGBA8* out);

// OrvixEngine.ColorUtility::DoTryParseHtmlColor (managed string, out Color32).
bool DoTryParseHtmlColor(ManagedStringRef htmlString, ColorRGBA8* color);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ColorUtilityBindings
