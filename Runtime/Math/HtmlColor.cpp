#include "Runtime/Math/HtmlColor.h"

#include "Runtime/Core/HexDigit.h"
#include "Runtime/Math/ColorRGBA.h"

#include <cstdint>

namespace
{
struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};

// Order matters: the first case-insensitive match wins. 'gray' is absent on purpose.
const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},           {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},     {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},           {"orange", 255, 165, 0},  {"brown", 165, 42, 42},    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},         {"olive", 128, 128, 0},   {"navy", 0, 0, 128},       {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},        {"magenta", 255, 0, 255},
};

char FoldAsciiCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const char* text, size_t length, const char* name)
{
    size_t i = 0;
    for (; i < length; ++i)
    {
        if (name[i] == '\0' || FoldAsciiCase(text[i]) != FoldAsciiCase(name[i]))
            return false;
    }
    return name[i] == '\0';
}

} // namespace

bool ParseHtmlColor(const char* text, size_t length, ColorRGBA8& out)
{
    out = ColorRGBA8(255, 255, 255, 255);
    if (length == 0 || text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (EqualsNoCase(text, length, named.name))
            {
                out = ColorRGBA8(named.r, named.g, named.b, 255);
                return true;
            }
        }
        return false;
    }

    if (length > 9)
        return false;
    int digits[8];
    for (size_t i = 1; i < length; ++i)
    {
        digits[i - 1] = HexDigitValue(text[i]);
        if (digits[i - 1] < 0)
            return false;
    }

    uint8_t bytes[4] = {255, 255, 255, 255};
    size_t byteCount;
    if (length == 7 || length == 9)
    {
        byteCount = (length - 1) / 2;
        for (size_t i = 0; i < byteCount; ++i)
            bytes[i] = uint8_t(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else if (length == 4 || length == 5)
    {
        // Each short digit stands for a doubled pair: '#f80' is '#ff8800'.
        byteCount = length - 1;
        for (size_t i = 0; i < byteCount; ++i)
            bytes[i] = uint8_t(digits[i] * 17);
    }
    else
    {
        return false;
    }
    out = ColorRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
