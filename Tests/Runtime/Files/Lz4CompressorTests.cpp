#include "Runtime/Files/Lz4Compressor.h"

#include <lz4.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
struct BoundCase
{
    int32_t size;
    int64_t bound;
};

const BoundCase kBoundCases[] = {
    {0, 16}, {255, 272}, {1000, 1019}, {65536, 65809}, {0x7E000000, 2122219150}, {0x7E000001, 0}, {-1, 0},
};

TEST(Lz4Compressor, WorstCaseBound)
{
    Lz4Compressor compressor;
    for (const BoundCase& c : kBoundCases)
        EXPECT_EQ(compressor.GetMaxCompressedSize(c.size), c.bound) << c.size;
}

std::vector<uint8_t> Incompressible(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 2463534242u;
    for (uint8_t& b : bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

TEST(Lz4Compressor, CompressesIntoTheBoundAndDecompressesBack)
{
    Lz4Compressor compressor;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "repeated words repeated words ";
    std::vector<char> block(static_cast<size_t>(compressor.GetMaxCompressedSize(static_cast<int32_t>(text.size()))));
    uint64_t size = block.size();
    ASSERT_TRUE(compressor.Compress(text.data(), text.size(), block.data(), &size, 0));
    EXPECT_LT(size, text.size());
    std::string back(text.size(), '\0');
    EXPECT_EQ(LZ4_decompress_safe(block.data(), back.data(), static_cast<int>(size), static_cast<int>(back.size())),
              static_cast<int>(text.size()));
    EXPECT_EQ(back, text);

    const std::vector<uint8_t> noise = Incompressible(4096);
    std::vector<char> room(static_cast<size_t>(compressor.GetMaxCompressedSize(4096)));
    uint64_t roomSize = room.size();
    EXPECT_TRUE(compressor.Compress(noise.data(), noise.size(), room.data(), &roomSize, 0));
    EXPECT_GT(roomSize, 0u);
}

TEST(Lz4Compressor, IncompressibleDataAtItsOwnSizeFails)
{
    Lz4Compressor compressor;
    const std::vector<uint8_t> noise = Incompressible(4096);
    std::vector<char> block(noise.size() + 64, '#');
    uint64_t size = noise.size();
    EXPECT_FALSE(compressor.Compress(noise.data(), noise.size(), block.data(), &size, 0));
    EXPECT_EQ(size, 0u);
    for (size_t i = noise.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], '#');
}

TEST(Lz4Compressor, OversizedArgumentsLeaveTheSizeUnchanged)
{
    Lz4Compressor compressor;
    char byte = 0;
    uint64_t size = 0x7FFFFFFF;
    EXPECT_FALSE(compressor.Compress(&byte, 1, &byte, &size, 0));
    EXPECT_EQ(size, 0x7FFFFFFFu);
    size = 16;
    EXPECT_FALSE(compressor.Compress(&byte, 0x7FFFFFFF, &byte, &size, 0));
    EXPECT_EQ(size, 16u);
}

TEST(Lz4Compressor, HasNoStreamedCompression)
{
    Lz4Compressor compressor;
    void* state = &compressor;
    EXPECT_FALSE(compressor.CreateStreamState(&state, 0));
    EXPECT_EQ(state, &compressor);
    uint64_t in = 1;
    uint64_t out = 1;
    EXPECT_FALSE(compressor.CompressStream(state, "x", &in, &state, &out, true));
    compressor.DestroyStreamState(state);
    EXPECT_EQ(compressor.GetCompressionType(), 2);
}

TEST(CreateCompressor, ByType)
{
    orvix::test::EngineMessageCapture log;
    EXPECT_EQ(CreateCompressor(kCompressionNone, kMemFile), nullptr);
    EXPECT_TRUE(log.Messages().empty());
    Compressor* lz4 = CreateCompressor(kCompressionLz4, kMemFile);
    ASSERT_NE(lz4, nullptr);
    EXPECT_EQ(lz4->GetCompressionType(), 2);
    DestroyCompressor(lz4, kMemFile);
    EXPECT_EQ(CreateCompressor(3, kMemFile), nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.CountStartingWith("Compressing this format (3) is not supported on this platform."), 1);
    EXPECT_EQ(log.Messages()[0].mode, kLogModeError);
}
} // namespace
