#include "artifacts/generated/common/runtime/ColorUtilityBindings.gen.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/HtmlColor.h"

namespace ColorUtilityBindings
{
bool TryParseHtmlColor(const EngineString& text, ColorRGBA8* out)
{
    ColorRGBA8 color;
    const bool parsed = ParseHtmlColor(text, color);
    *out = color;
    return parsed;
}

bool DoTryParseHtmlColor(ManagedStringRef htmlString, ColorRGBA8* color)
{
    EngineString text;
    EngineStringFromManagedRef(text, htmlString);
    return TryParseHtmlColor(text, color);
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.ColorUtility::DoTryParseHtmlColor", InternalCallAddress(&DoTryParseHtmlColor)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace ColorUtilityBindings
