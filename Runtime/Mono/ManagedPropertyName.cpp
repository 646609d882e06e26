#include "Runtime/Mono/ManagedPropertyName.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/UtfConversion.h"

namespace
{
constexpr int32_t kStackUnits = 255;
} // namespace

int32_t PropertyNameFromManagedString(ManagedStringRef name, PropertyNameIndexer indexOf)
{
    if (name == nullptr || indexOf == nullptr)
        return -1;
    const int32_t length = name->length > 0 ? name->length : 0;
    if (length <= kStackUnits)
    {
        // Up to 4 bytes per unit, and the terminator.
        char text[kStackUnits * 4 + 1];
        size_t bytes = 0;
        if (!Utf16ToUtf8Buffer(name->characters, static_cast<size_t>(length), text, &bytes))
            bytes = 0;
        text[bytes] = '\0';
        return indexOf(text);
    }
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, name);
    return indexOf(text.c_str());
}
