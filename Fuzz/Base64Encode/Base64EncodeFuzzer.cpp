// Base64Encode writes exactly what it reserves, for every line length and
// separator, and its text decodes back to the bytes it was given.
// Input: line length (signed byte), separator length (0 to 7), the separator,
// then the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Base64.h"
#include "Runtime/Core/EngineString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t lineLength = static_cast<int8_t>(data[0]);
    const size_t separatorLength = data[1] & 7;
    if (size < 2 + separatorLength)
        return 0;
    // The separator must hold no alphabet character or "=", or decoding could not skip it.
    char separatorText[8] = {};
    for (size_t i = 0; i < separatorLength; ++i)
        separatorText[i] = " \t\r\n-*!#"[data[2 + i] & 7];
    const uint8_t* bytes = data + 2 + separatorLength;
    const size_t count = size - 2 - separatorLength;

    EngineString output;
    Base64Encode(bytes, count, output, lineLength, EngineString(separatorText));
    if (output.size() != Base64EncodedLength(count, lineLength, separatorLength))
        __builtin_trap();

    std::vector<uint8_t> decoded(count + 1);
    const uint64_t written = Base64DecodeString(output, decoded.data(), decoded.size());
    if (written != count || std::memcmp(decoded.data(), bytes, count) != 0)
        __builtin_trap();
    return 0;
}
