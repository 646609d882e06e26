// Outside text through the version-string and ISO-8601 readers: no crash or
// overrun, a parsed version orders consistently with itself, and a parsed
// time formats within its buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DateTime.h"
#include "Runtime/Files/EngineVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    EngineVersion version;
    version.Parse(text.data());
    if (!(version == version) || version < version || version > version)
        __builtin_trap();

    const DateTime parsed = DateTime::ParseISO8601(text.data());
    EngineString formatted;
    for (int digits = -1; digits <= 7; ++digits)
        parsed.FormatISO8601(formatted, digits);
    int32_t year, month, day, hour, minute, second, fraction;
    parsed.ToParts(year, month, day, hour, minute, second, fraction);
    return 0;
}
