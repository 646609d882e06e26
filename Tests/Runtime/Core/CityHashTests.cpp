#include "Runtime/Core/CityHash.h"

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

struct CityCase
{
    size_t length;
    uint64_t expected;
};

// One length in every dispatch path and at each path's edges; the values up to
// 32 bytes agree with an independent implementation of the same algorithm.
const CityCase kCityCases[] = {
    {0, 0x9ae16a3b2f90404fULL},  {3, 0x40b4412e33eefd64ULL},   {4, 0xf3c7ee05197a7b92ULL},
    {8, 0x0c97ecbc1e9d2626ULL},  {16, 0x7eda0ed8c837a168ULL},  {17, 0xc9518fe63ebf6127ULL},
    {32, 0xa53f806f23a314e8ULL}, {33, 0x0d861240f8a6c64bULL},  {64, 0x1ccefea99389ae75ULL},
    {65, 0xacf6a69f1f078342ULL}, {128, 0x899e1a09acbba491ULL}, {200, 0x6099c264b552b496ULL},
};

TEST(CityHash64, MatchesReferenceValuesInEveryLengthPath)
{
    for (const CityCase& c : kCityCases)
    {
        const std::vector<uint8_t> bytes = PatternBytes(c.length);
        EXPECT_EQ(CityHash64(bytes.data(), bytes.size()), c.expected) << "length " << c.length;
    }
}

TEST(CityHash64, EmptyInputIsK2)
{
    EXPECT_EQ(CityHash64(nullptr, 0), 0x9ae16a3b2f90404fULL);
}

TEST(CityHash64, ReadsNoByteBeyondTheLength)
{
    // The same 20 bytes followed by different junk must hash alike.
    std::vector<uint8_t> a = PatternBytes(64);
    std::vector<uint8_t> b = a;
    for (size_t i = 20; i < b.size(); ++i)
        b[i] ^= 0xFF;
    EXPECT_EQ(CityHash64(a.data(), 20), CityHash64(b.data(), 20));
}
} // namespace
