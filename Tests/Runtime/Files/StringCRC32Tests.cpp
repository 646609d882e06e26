#include "Runtime/Files/StringCRC32.h"

#include <gtest/gtest.h>

namespace
{
TEST(StringCRC32, MatchesTheStandardCrc)
{
    const struct
    {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeStringCRC32(c.text), c.crc) << (c.text != nullptr ? c.text : "(null)");
}
} // namespace
