#pragma once
// Native side of OrvixEngine.ColorUtility.
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class EngineString;
struct ColorRGBA8;

namespace ColorUtilityBindings
{
// The out colour is written in every case: opaque white when parsing fails.
bool TryParseHtmlColor(const EngineString& text, ColorRGBA8* out);
} // namespace ColorUtilityBindings
