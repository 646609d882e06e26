// Outside machine-description text ("/proc/cpuinfo", the release program's
// report) through the key-value reader: every pair lies within its line and
// the reader never reads past the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/Linux/SystemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<KeyValueLine> pairs;
    ReadKeyValueLines(text, size, pairs);
    size_t total = 0;
    for (const KeyValueLine& pair : pairs)
    {
        // A pair needs its own colon and keeps neither a line feed nor outer blanks.
        total += pair.key.size() + pair.value.size() + 1;
        if (std::memchr(pair.key.c_str(), '\n', pair.key.size()) != nullptr ||
            std::memchr(pair.value.c_str(), '\n', pair.value.size()) != nullptr)
            __builtin_trap();
        for (const EngineString* part : {&pair.key, &pair.value})
        {
            if (!part->empty() && ((*part)[0] == ' ' || (*part)[0] == '\t' || (*part)[part->size() - 1] == ' ' ||
                                   (*part)[part->size() - 1] == '\t'))
                __builtin_trap();
        }
    }
    if (total > size)
        __builtin_trap();
    return 0;
}
