#include "Runtime/Core/SpookyHash.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{
std::vector<uint8_t> PatternBytes(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    return bytes;
}

struct SpookyCase
{
    size_t length;
    uint64_t first;
    uint64_t second;
};

// Values of the published reference implementation with zero seeds; 191 is the
// last length of the short form, 192 the first of the long form.
const SpookyCase kSpookyCases[] = {
    {0, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL},   {1, 0x4b87fa4c899cff30ULL, 0x81b68b651a1176a5ULL},
    {15, 0x80ff2557a5f3fce9ULL, 0x9f9124303074ed55ULL},  {16, 0x996b234d7cd0c4edULL, 0x8a808f0f205dfad7ULL},
    {31, 0xb8cc43d889b92e0cULL, 0x833b8c390ccc43c5ULL},  {32, 0xe10b9985690e40f4ULL, 0x28554cf193842d36ULL},
    {100, 0x9c6d47f3223495a7ULL, 0x0a9a967ba851da93ULL}, {191, 0x5a8b556721e70004ULL, 0xbfbe8ba61a7acb43ULL},
    {192, 0x4bd5231fc1b3b9cfULL, 0xf70d440762d6f476ULL}, {193, 0x898f9ebe5674b3c2ULL, 0xe9529fbaf0941aa2ULL},
    {300, 0x5fed2a2acbdfb6a4ULL, 0x11142dfa3d3e2a8cULL}, {1000, 0x85072d3218a51b05ULL, 0x2412672ca9b5bf48ULL},
};

TEST(SpookyHash128, MatchesReferenceValuesAroundTheShortAndLongForms)
{
    for (const SpookyCase& c : kSpookyCases)
    {
        const std::vector<uint8_t> bytes = PatternBytes(c.length);
        uint64_t first = 0;
        uint64_t second = 0;
        SpookyHash128(bytes.data(), bytes.size(), &first, &second);
        EXPECT_EQ(first, c.first) << "length " << c.length;
        EXPECT_EQ(second, c.second) << "length " << c.length;
    }
}

TEST(SpookyHash128, ChainedContributionsDependOnTheirOrder)
{
    const uint32_t fieldA = 1;
    const uint32_t fieldB = 2;
    uint64_t ab[2] = {0, 0};
    SpookyHash128(&fieldA, sizeof(fieldA), &ab[0], &ab[1]);
    SpookyHash128(&fieldB, sizeof(fieldB), &ab[0], &ab[1]);
    uint64_t ba[2] = {0, 0};
    SpookyHash128(&fieldB, sizeof(fieldB), &ba[0], &ba[1]);
    SpookyHash128(&fieldA, sizeof(fieldA), &ba[0], &ba[1]);
    EXPECT_FALSE(ab[0] == ba[0] && ab[1] == ba[1]);
}

TEST(SpookyHash128, SeedsChangeTheResultInBothForms)
{
    for (size_t length : {10u, 500u})
    {
        const std::vector<uint8_t> bytes = PatternBytes(length);
        uint64_t plain[2] = {0, 0};
        SpookyHash128(bytes.data(), length, &plain[0], &plain[1]);
        uint64_t seeded[2] = {1, 0};
        SpookyHash128(bytes.data(), length, &seeded[0], &seeded[1]);
        EXPECT_NE(plain[0], seeded[0]) << "length " << length;
    }
}
} // namespace
