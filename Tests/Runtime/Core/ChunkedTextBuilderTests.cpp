#include "Runtime/Core/ChunkedTextBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Tests/Runtime/Core/AllocationFailure.h"

namespace
{
std::string Join(const ChunkedTextBuilder& builder)
{
    std::string text;
    for (const TextChunk& chunk : builder.GetChunks())
        text.append(chunk.text, static_cast<size_t>(chunk.used));
    return text;
}

TEST(ChunkedTextBuilderTests, FortyBytesFillChunksOfSixteen)
{
    ChunkedTextBuilder builder(16);
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    ASSERT_TRUE(builder.Append(forty.c_str()));
    const dynamic_array<TextChunk>& chunks = builder.GetChunks();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].used, 16u);
    EXPECT_EQ(chunks[1].used, 16u);
    EXPECT_EQ(chunks[2].used, 8u);
    for (const TextChunk& chunk : chunks)
        EXPECT_EQ(chunk.capacity, 16u);
    const char* third = chunks[2].text;

    ASSERT_TRUE(builder.Append("xyz"));
    EXPECT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].used, 11u);
    EXPECT_EQ(chunks[2].text, third) << "chunks never move";
    EXPECT_EQ(Join(builder), forty + "xyz");
    EXPECT_EQ(builder.GetLength(), 43u);
}

TEST(ChunkedTextBuilderTests, ExactFitStartsTheNextChunkOnlyWhenNeeded)
{
    ChunkedTextBuilder builder(4);
    ASSERT_TRUE(builder.Append("abcd"));
    EXPECT_EQ(builder.GetChunks().size(), 1u);
    ASSERT_TRUE(builder.Append(""));
    EXPECT_EQ(builder.GetChunks().size(), 1u);
    ASSERT_TRUE(builder.Append("e"));
    EXPECT_EQ(builder.GetChunks().size(), 2u);
    EXPECT_EQ(Join(builder), "abcde");
}

TEST(ChunkedTextBuilderTests, NumbersUseTheirTextForms)
{
    ChunkedTextBuilder builder(8);
    builder.Append(uint8_t{255});
    builder.Append(",");
    builder.Append(int8_t{-128});
    builder.Append(",");
    builder.Append(uint16_t{65535});
    builder.Append(",");
    builder.Append(int16_t{-32768});
    builder.Append(",");
    builder.Append(UINT32_MAX);
    builder.Append(",");
    builder.Append(INT32_MIN);
    builder.Append(",");
    builder.Append(INT64_MIN);
    builder.Append(",");
    builder.Append(UINT64_MAX);
    builder.Append(",");
    builder.Append(0.5f);
    builder.Append(",");
    builder.Append(-2.25);
    EXPECT_EQ(Join(builder), "255,-128,65535,-32768,4294967295,-2147483648,-9223372036854775808,"
                             "18446744073709551615,0.500000,-2.250000");
}

TEST(ChunkedTextBuilderTests, ChunksCarryTheBuilderLabel)
{
    ChunkedTextBuilder builder(32, kMemTempAlloc);
    builder.Append("text");
    EXPECT_EQ(builder.GetChunks().GetMemoryLabel(), kMemTempAlloc);
}

TEST(ChunkedTextBuilderTests, ChunkSizeZeroRefusesInsteadOfLooping)
{
    ChunkedTextBuilder builder(0);
    EXPECT_FALSE(builder.Append("never fits"));
    EXPECT_TRUE(builder.GetChunks().empty());
}
TEST(ChunkedTextBuilderTests, AChunkThatCannotBeAllocatedStopsTheAppend)
{
    ChunkedTextBuilder builder(4);
    ScopedAllocationFailure exhausted(2); // the first chunk and the chunk list
    EXPECT_FALSE(builder.Append("abcdefgh"));
    ASSERT_EQ(builder.GetChunks().size(), 1u);
    EXPECT_EQ(Join(builder), "abcd");
}
} // namespace
