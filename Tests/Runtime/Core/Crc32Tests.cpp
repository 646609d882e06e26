#include "Runtime/Core/Crc32.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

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

} // namespace
