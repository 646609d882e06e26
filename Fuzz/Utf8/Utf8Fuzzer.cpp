// Outside text through every UTF-8 reader: counts stay within the buffers,
// and well-formed UTF-8 that the decoders accept re-encodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/UtfConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<uint16_t> units(size + 1);
    std::vector<uint32_t> values(size + 1);
    size_t unitCount = 0;
    size_t valueCount = 0;
    const bool ok16 = Utf8ToUtf16Buffer(text, size, units.data(), &unitCount);
    const bool ok32 = Utf8ToUtf32Buffer(text, size, values.data(), &valueCount);
    if (unitCount > size || valueCount > size || ok16 != ok32 || unitCount != valueCount)
        __builtin_trap();
    IsWellFormedUtf8(text, size);

    if (ok32)
    {
        std::vector<char> bytes(4 * valueCount + 1);
        size_t byteCount = 0;
        Utf32ToUtf8Buffer(values.data(), valueCount, bytes.data(), &byteCount);
        // The decoders stop before a cut last character; the rest must come back unchanged.
        if (byteCount > size || (byteCount != 0 && std::memcmp(bytes.data(), data, byteCount) != 0))
            __builtin_trap();
    }
    std::vector<char> back(4 * unitCount + 1);
    size_t backCount = 0;
    Utf16ToUtf8Buffer(units.data(), unitCount, back.data(), &backCount);
    if (backCount > 4 * unitCount)
        __builtin_trap();
    return 0;
}
