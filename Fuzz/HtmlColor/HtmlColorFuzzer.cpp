// Any text may reach the colour parser: it must stay inside the text it is
// given (no terminator is assumed), and a failure must leave opaque white.
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/HtmlColor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading past the end is caught by the sanitizers.
    std::vector<char> text(data, data + size);
    ColorRGBA8 out(1, 2, 3, 4);
    bool ok = ParseHtmlColor(text.data(), text.size(), out);
    if (!ok && out.GetUInt32() != 0xFFFFFFFFu)
        std::abort();
    if (ok && size > 0 && text[0] == '#' && size != 4 && size != 5 && size != 7 && size != 9)
        std::abort();
    return 0;
}
