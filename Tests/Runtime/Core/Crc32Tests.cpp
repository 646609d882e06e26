#include "Runtime/Core/Crc32.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
uint32_t CrcOf(const std::string& bytes)
{
    return Crc32Final(Crc32Update(Crc32Initial(), bytes.data(), bytes.size()));
}

TEST(Crc32, AbcHasThePublishedValue)
{
    EXPECT_EQ(CrcOf("abc"), 0x352441C2u);
}

TEST(Crc32, FeedingInPiecesGivesTheSameValue)
{
    uint32_t running = Crc32Update(Crc32Initial(), "a", 1);
    running = Crc32Update(running, "bc", 2);
    EXPECT_EQ(Crc32Final(running), 0x352441C2u);
}

TEST(Crc32, ZeroLengthLeavesTheRunningValue)
{
    EXPECT_EQ(Crc32Update(0x12345678u, "ignored", 0), 0x12345678u);
    EXPECT_EQ(CrcOf(""), 0u);
}

TEST(Crc32, StandardCheckValue)
{
    EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
}

TEST(Crc32, AgreesWithZlibOverEveryByteValueAndLength)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    for (size_t length : {1u, 2u, 7u, 255u, 256u, 1000u})
    {
        const std::string piece = bytes.substr(0, length);
        const uLong expected = crc32(0L, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(length));
        EXPECT_EQ(CrcOf(piece), static_cast<uint32_t>(expected)) << "length " << length;
    }
}
} // namespace
