#include "Runtime/Mono/ManagedStringCRC32.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Crc32.h"
#include "Tests/Runtime/Mono/FakeManagedString.h"

namespace
{
using orvix::test::FakeManagedString;

uint32_t CrcOfBytes(const char* bytes)
{
    return Crc32Final(Crc32Update(Crc32Initial(), bytes, std::strlen(bytes)));
}

TEST(ManagedStringCRC32, AgreesWithTheTextCrc)
{
    const struct
    {
        std::vector<uint16_t> units;
        const char* utf8;
    } cases[] = {
        {{}, ""},
        {{'a', 'b', 'c'}, "abc"},
        {{'_', 'M', 'a', 'i', 'n', 'T', 'e', 'x'}, "_MainTex"},
        {{0x00E9}, "\xC3\xA9"},
        {{'x', 0x20AC, 'y'},
         "x\xE2\x82\xAC"
         "y"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        FakeManagedString managed(c.units);
        EXPECT_EQ(ComputeManagedStringCRC32(managed.Get()), CrcOfBytes(c.utf8)) << c.utf8;
    }
    EXPECT_EQ(ComputeManagedStringCRC32(nullptr), 0u);
    EXPECT_EQ(CrcOfBytes("abc"), 0x352441C2u);
}

TEST(ManagedStringCRC32, LongAsciiStringsHashWhole)
{
    std::vector<uint16_t> units(1000);
    std::vector<char> bytes(1001, '\0');
    for (size_t i = 0; i < units.size(); ++i)
    {
        units[i] = static_cast<uint16_t>('a' + i % 26);
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    FakeManagedString managed(units);
    EXPECT_EQ(ComputeManagedStringCRC32(managed.Get()), CrcOfBytes(bytes.data()));
}
} // namespace
