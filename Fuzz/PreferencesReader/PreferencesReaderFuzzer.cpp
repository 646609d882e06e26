// Any bytes as a preferences file: reading must not crash or overrun, and
// whatever loaded is written and read again (keys may legitimately change
// on the way, as the XML library decodes character references).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Player/PreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PreferenceMap preferences;
    if (!ReadPreferencesText(preferences, reinterpret_cast<const char*>(data), size))
    {
        if (!preferences.empty())
            __builtin_trap(); // a file that is not XML reads as empty
        return 0;
    }
    const std::string text = PreferencesToXmlText(preferences);
    PreferenceMap again;
    ReadPreferencesText(again, text.data(), text.size());
    return 0;
}
