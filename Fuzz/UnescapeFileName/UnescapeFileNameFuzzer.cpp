// Any bytes as an escaped name: the reader must stay inside the text, and
// the output is never longer than the input.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/SafeFileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EngineString name(reinterpret_cast<const char*>(data), size);
    const EngineString plain = UnescapeFileName(name);
    if (plain.size() > size)
        __builtin_trap();
    const EngineString escaped = UrlToFileName(name);
    CheckFileName(name);
    MakeValidFileName(name);
    UnescapeFileName(escaped);
    return 0;
}
