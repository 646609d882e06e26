// Outside machine-description text through its readers: every answer lies
// within the input, and numbers never overflow.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Platform/Linux/SystemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    for (const char* key : {"model name", "cpu MHz"})
    {
        const EngineString value = FindCpuInfoValue(text, size, key);
        if (value.size() > size)
            __builtin_trap();
        if (ParseLeadingDecimal(value.c_str(), value.size()) < 0)
            __builtin_trap();
    }
    if (ParseLeadingDecimal(text, size) < 0)
        __builtin_trap();
    if (TrimIdentifierText(text, size).size() > size)
        __builtin_trap();
    const EngineString joined = JoinReleaseLines(text, size);
    if (joined.size() > size && joined.size() != 7)
        __builtin_trap();
    return 0;
}
