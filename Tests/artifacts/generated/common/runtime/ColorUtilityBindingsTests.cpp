#include "artifacts/generated/common/runtime/ColorUtilityBindings.gen.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Math/ColorRGBA.h"

#include <gtest/gtest.h>

namespace
{
TEST(ColorUtilityBindings, OutColourWrittenInEveryCase)
{
    struct Case
    {
        const char* text;
        bool ok;
        uint32_t word;
    } cases[] = {
        {"", false, 0xFFFFFFFFu},
        {"gray", false, 0xFFFFFFFFu},
        {"#f80c", true, ColorRGBA8(255, 136, 0, 204).GetUInt32()},
        {"Red", true, ColorRGBA8(255, 0, 0, 255).GetUInt32()},
    };
    for (const Case& c : cases)
    {
        ColorRGBA8 out(1, 2, 3, 4);
        EXPECT_EQ(ColorUtilityBindings::TryParseHtmlColor(EngineString(c.text), &out), c.ok) << c.text;
        EXPECT_EQ(out.GetUInt32(), c.word) << c.text;
    }
}
} // namespace
