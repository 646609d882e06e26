#include <gtest/gtest.h>

#include <string>

#include "Platform/Linux/Sha1.h"
#include "Runtime/Core/EngineString.h"

namespace
{
struct DigestCase
{
    std::string bytes;
    const char* digest;
};

// Published test vectors, plus a text that crosses one 64-byte block and
// embedded zero bytes.
const DigestCase kDigestCases[] = {
    {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    {std::string("\0\0\0", 3), "29e2dcfbb16f63bb0254df7585a15bb6fb5e927d"},
};

// "abc" has the digest byte 06: each byte keeps its leading zero.
TEST(ComputeSHA1HexTest, GivesTheFortyLowercaseHexCharactersOfTheDigest)
{
    for (const DigestCase& c : kDigestCases)
    {
        const EngineString digest = ComputeSHA1Hex(c.bytes.data(), c.bytes.size());
        EXPECT_STREQ(digest.c_str(), c.digest) << "input of " << c.bytes.size() << " bytes";
        EXPECT_EQ(digest.size(), 40u);
    }
}

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

TEST(ComputeMD5Test, GivesTheSixteenDigestBytes)
{
    // Published test vectors.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const DigestCase& c : cases)
    {
        uint8_t digest[16];
        EXPECT_TRUE(ComputeMD5(c.bytes.data(), c.bytes.size(), digest));
        EXPECT_EQ(Hex(digest, 16), c.digest) << c.bytes;
    }
    uint8_t digest[16];
    EXPECT_TRUE(ComputeMD5(nullptr, 0, digest));
    EXPECT_EQ(Hex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ComputeSHA1HexTest, NullBytesOfLengthZeroAreTheEmptyMessage)
{
    EXPECT_STREQ(ComputeSHA1Hex(nullptr, 0).c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}
} // namespace
