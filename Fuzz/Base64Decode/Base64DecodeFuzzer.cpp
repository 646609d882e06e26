// Base64Decode never writes past its capacity and never claims more bytes
// than it was given room for; the first byte picks the capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t capacity = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    // Exactly the capacity, so any overrun is a sanitizer report.
    std::vector<uint8_t> output(capacity);
    const uint64_t written = Base64Decode(text, length, capacity != 0 ? output.data() : nullptr, capacity);
    if (written > capacity || written > (length * 3) / 4 + 3)
        __builtin_trap();
    return 0;
}
