// Outside paths through the normaliser: a relative result never starts with
// "/" or "..", no result holds "//", and resolving twice changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathNormalization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // NUL bytes are not path characters; keep the text a C text.
    if (size == 0 || std::memchr(data, 0, size) != nullptr)
        return 0;
    const EngineString path(reinterpret_cast<const char*>(data), size);
    for (bool relative : {false, true})
    {
        const EngineString resolved = ResolveDotSegments(path, relative);
        if (std::strstr(resolved.c_str(), "//") != nullptr)
            __builtin_trap();
        if (relative &&
            (resolved.c_str()[0] == '/' || (resolved.size() >= 2 && resolved[0] == '.' && resolved[1] == '.' &&
                                            (resolved.size() == 2 || resolved[2] == '/'))))
            __builtin_trap();
        if (relative && ResolveDotSegments(resolved, true) != resolved)
            __builtin_trap();
        NormalizePathWithoutRoot(path, relative);
    }
    StripPathRoot(path);
    return 0;
}
