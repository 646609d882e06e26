// Feeds arbitrary bytes to the boot.config reader, then asks for every key it
// kept and the runtime option, with the keys taken from the input itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Player/BootConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    ParseBootConfig(text, size);
    const char* line = text;
    const char* const end = text + size;
    while (line < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (lineEnd == nullptr)
            lineEnd = end;
        const char* equals = static_cast<const char*>(std::memchr(line, '=', size_t(lineEnd - line)));
        const std::string key(line, equals != nullptr ? equals : lineEnd);
        for (size_t index = 0; index < 3; ++index)
            if (const char* value = GetBootConfigValue(key.c_str(), index))
                BootConfigHasValue(key.c_str(), value);
        line = lineEnd + 1;
    }
    GetBootConfigValue("scripting-runtime-version", 0);
    ClearBootConfig();
    return 0;
}
