#include "Runtime/Math/HtmlColor.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/ColorRGBA.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct HtmlCase
{
    const char* text;
    bool ok;
    ColorRGBA8 expected;
};

const ColorRGBA8 kWhite(255, 255, 255, 255);

TEST(HtmlColor, ParsesNamesAndHexForms)
{
    const HtmlCase cases[] = {
        {"RED", true, ColorRGBA8(255, 0, 0, 255)},
        {"Red", true, ColorRGBA8(255, 0, 0, 255)},
        {"red", true, ColorRGBA8(255, 0, 0, 255)},
        {"grey", true, ColorRGBA8(128, 128, 128, 255)},
        {"LightBlue", true, ColorRGBA8(173, 216, 230, 255)},
        {"magenta", true, ColorRGBA8(255, 0, 255, 255)},
        {"gray", false, kWhite},
        {"teal ", false, kWhite},
        {"re", false, kWhite},
        {"", false, kWhite},
        {"#FFF", true, ColorRGBA8(255, 255, 255, 255)},
        {"#fff", true, ColorRGBA8(255, 255, 255, 255)},
        {"#f80", true, ColorRGBA8(255, 136, 0, 255)},
        {"#f80c", true, ColorRGBA8(255, 136, 0, 204)},
        {"#00ff0080", true, ColorRGBA8(0, 255, 0, 128)},
        {"#00ff00", true, ColorRGBA8(0, 255, 0, 255)},
        {"#AbCdEf", true, ColorRGBA8(0xAB, 0xCD, 0xEF, 255)},
        {"#", false, kWhite},
        {"#1", false, kWhite},
        {"#12", false, kWhite},
        {"#12345", false, kWhite},
        {"#1234567", false, kWhite},
        {"#123456789", false, kWhite},
        {"#12g", false, kWhite},
        {"#12345g", false, kWhite},
    };
    for (const HtmlCase& c : cases)
    {
        ColorRGBA8 out(1, 2, 3, 4);
        EXPECT_EQ(ParseHtmlColor(c.text, std::strlen(c.text), out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out.GetUInt32(), c.expected.GetUInt32()) << '"' << c.text << '"';
    }
}

TEST(HtmlColor, EngineStringOverloadComparesWholeText)
{
    ColorRGBA8 out;
    EXPECT_TRUE(ParseHtmlColor(EngineString("Navy"), out));
    EXPECT_EQ(out.GetUInt32(), ColorRGBA8(0, 0, 128, 255).GetUInt32());
    // A name followed by more text is not the name.
    EXPECT_FALSE(ParseHtmlColor(EngineString("navyblue"), out));
    EXPECT_EQ(out.GetUInt32(), kWhite.GetUInt32());
}
} // namespace
