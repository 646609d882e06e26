#include "Runtime/Files/Archive/LZ4Compressor.h"

#include <lz4.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Support/EngineMessageCapture.h"

namespace
{
struct BoundCase
{
    uint64_t size;
    uint64_t bound;
};

const BoundCase kBoundCases[] = {
    {0, 16},         {255, 272},      {1000, 1019},           {65536, 65809}, {0x7E000000, 2122219150},
    {2113929217, 0}, {UINT64_MAX, 0}, {uint64_t(1) << 32, 0},
};

TEST(LZ4Compressor, WorstCaseBound)
{
    LZ4Compressor compressor;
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

TEST(LZ4Compressor, CompressesIntoTheBoundAndDecompressesBack)
{
    LZ4Compressor compressor;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "repeated words repeated words ";
    std::vector<char> block(static_cast<size_t>(compressor.GetMaxCompressedSize(text.size())));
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

TEST(LZ4Compressor, IncompressibleDataAtItsOwnSizeFails)
{
    LZ4Compressor compressor;
    const std::vector<uint8_t> noise = Incompressible(4096);
    std::vector<char> block(noise.size() + 64, '#');
    uint64_t size = noise.size();
    EXPECT_FALSE(compressor.Compress(noise.data(), noise.size(), block.data(), &size, 0));
    EXPECT_EQ(size, 0u);
    for (size_t i = noise.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], '#');
}

TEST(LZ4Compressor, OversizedArgumentsLeaveTheSizeUnchanged)
{
    LZ4Compressor compressor;
    char byte = 0;
    uint64_t size = 0x7FFFFFFF;
    EXPECT_FALSE(compressor.Compress(&byte, 1, &byte, &size, 0));
    EXPECT_EQ(size, 0x7FFFFFFFu);
    size = 16;
    EXPECT_FALSE(compressor.Compress(&byte, 0x7FFFFFFF, &byte, &size, 0));
    EXPECT_EQ(size, 16u);
}

TEST(LZ4Compressor, HasNoStreamedCompression)
{
    LZ4Compressor compressor;
    void* state = &compressor;
    EXPECT_FALSE(compressor.CreateStreamState(&state, 0));
    EXPECT_EQ(state, &compressor);
    uint64_t in = 1;
    uint64_t out = 1;
    EXPECT_FALSE(compressor.CompressStream(state, "x", &in, &state, &out, true));
    compressor.DestroyStreamState(state);
    EXPECT_EQ(compressor.GetKind(), kCompressionLZ4);
}

TEST(CreateCompressor, ByKind)
{
    orvix::test::EngineMessageCapture log;
    EXPECT_EQ(CreateCompressor(kCompressionNone, kMemFile), nullptr);
    EXPECT_TRUE(log.Messages().empty());
    Compressor* lz4 = CreateCompressor(kCompressionLZ4, kMemFile);
    ASSERT_NE(lz4, nullptr);
    EXPECT_EQ(lz4->GetKind(), kCompressionLZ4);
    DestroyCompressor(lz4, kMemFile);
    const uint32_t refused[] = {1, 3, 4, 63};
    for (uint32_t kind : refused)
    {
        const size_t before = log.Messages().size();
        EXPECT_EQ(CreateCompressor(static_cast<CompressionKind>(kind), kMemFile), nullptr) << kind;
        ASSERT_EQ(log.Messages().size(), before + 1) << kind;
        EXPECT_EQ(log.Messages().back().text.rfind(
                      "Compressing this format (" + std::to_string(kind) + ") is not supported on this platform.", 0),
                  0u);
        EXPECT_EQ(log.Messages().back().mode, kLogModeError);
    }
}
} // namespace
