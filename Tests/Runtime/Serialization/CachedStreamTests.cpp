#include "Runtime/Serialization/CachedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/MemoryCache.h"
#include "Tests/Runtime/Serialization/SerializationTestSupport.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
const char kCorrupted[] =
    "The file 'MemoryStream' is corrupted! Remove it and launch orvix again!\n[Position out of bounds!]";

dynamic_array<uint8_t> Pattern(size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
    return bytes;
}

TEST(CachedStreamWriterTest, AFullBlockMovesTheWriterOnAndCompletionTrimsToTheBytesWritten)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter cache(bytes);
    CachedStreamWriter writer;
    writer.InitWrite(cache);
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t value = static_cast<uint8_t>(i);
        writer.Write1Byte(&value);
    }
    EXPECT_EQ(writer.GetBlock(), 1);
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(bytes.size(), 512u) << "the next block is already held";
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.capacity(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bytes[static_cast<size_t>(i)], static_cast<uint8_t>(i));
}

TEST(CachedStreamWriterTest, AlignPadsWithZerosToTheNextMultipleOfFour)
{
    const struct
    {
        int written;
        size_t padding;
    } cases[] = {{5, 3}, {8, 0}, {1, 3}, {3, 1}, {255, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter cache(bytes);
        CachedStreamWriter writer;
        writer.InitWrite(cache);
        const uint8_t one = 0xAB;
        for (int i = 0; i < c.written; ++i)
            writer.Write1Byte(&one);
        writer.Align();
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(bytes.size(), static_cast<size_t>(c.written) + c.padding);
        for (size_t i = static_cast<size_t>(c.written); i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0);
    }
}

TEST(CachedStreamWriterTest, LargeWritesAcrossBlocksKeepEveryByte)
{
    const dynamic_array<uint8_t> source = Pattern(1000);
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter cache(bytes);
    CachedStreamWriter writer;
    writer.InitWrite(cache);
    const uint8_t first = 1;
    writer.Write1Byte(&first);
    writer.WriteLarge(source.data(), source.size());
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), 1001u);
    EXPECT_EQ(std::memcmp(bytes.data() + 1, source.data(), source.size()), 0);
}

TEST(CachedStreamReaderTest, AReadPastARangeEndingInsideTheFirstBlockIsReportedOnceAndGivesZeros)
{
    EngineMessageCapture capture;
    dynamic_array<uint8_t> bytes = Pattern(1024);
    MemoryCacheReader cache(bytes);
    CachedStreamReader reader;
    const uint64_t p = 10;
    const uint64_t s = 20;
    reader.InitRead(cache, p, s);
    reader.Skip(s - 2);
    uint8_t out[4] = {1, 1, 1, 1};
    reader.Read4Bytes(out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(4, 0));
    ASSERT_EQ(capture.CountStartingWith(kCorrupted), 1);
    EXPECT_EQ(capture.Messages()[0].mode, 0x8011u);
    EXPECT_TRUE(reader.IsOutOfBounds());
}

TEST(CachedStreamReaderTest, AReadPastTheFileEndAndTheRangeEndIsReportedTwice)
{
    EngineMessageCapture capture;
    dynamic_array<uint8_t> bytes = Pattern(16);
    MemoryCacheReader cache(bytes);
    CachedStreamReader reader;
    reader.InitRead(cache, 0, 16);
    reader.Skip(14);
    uint32_t value = 0xFFFFFFFF;
    reader.ReadUInt32(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(capture.CountStartingWith(kCorrupted), 2);
}

TEST(CachedStreamReaderTest, ASkipPastTheRangeEndIsRefusedAndLeavesThePosition)
{
    dynamic_array<uint8_t> bytes = Pattern(1000);
    MemoryCacheReader cache(bytes);
    const struct
    {
        const char* name;
        uint64_t skip;
    } cases[] = {{"one past the end", 391},
                 {"wraps to the range start", UINT64_MAX - 9},
                 {"wraps into the range", UINT64_MAX - 4},
                 {"largest length", UINT64_MAX}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineMessageCapture capture;
        CachedStreamReader reader;
        reader.InitRead(cache, 500, 400);
        reader.Skip(10);
        reader.Skip(c.skip);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(reader.GetPosition(), 510u);
        EXPECT_EQ(capture.CountStartingWith(kCorrupted), 1);
        reader.End();
    }
    CachedStreamReader reader;
    reader.InitRead(cache, 500, 400);
    reader.Skip(400);
    EXPECT_FALSE(reader.IsOutOfBounds()) << "a skip to the range end is fine";
    EXPECT_EQ(reader.GetPosition(), 900u);
    reader.End();
}

TEST(CachedStreamReaderTest, TheOutOfBoundsFlagSurvivesEndAndALaterInitRead)
{
    EngineMessageCapture capture;
    dynamic_array<uint8_t> bytes = Pattern(600);
    MemoryCacheReader cache(bytes);
    CachedStreamReader reader;
    reader.InitRead(cache, 0, 8);
    uint8_t chunk[16];
    reader.Read(chunk, 16);
    ASSERT_TRUE(reader.IsOutOfBounds());
    reader.End();
    EXPECT_EQ(reader.GetBlock(), -1);
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.InitRead(cache, 300, 100);
    EXPECT_TRUE(reader.IsOutOfBounds());
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    reader.Read(out, 8);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(8, 0)) << "slow paths give zeros once flagged";
}

TEST(CachedStreamReaderTest, AFourByteReadAcrossABlockEdgeEqualsFourSingleByteReads)
{
    dynamic_array<uint8_t> bytes = Pattern(600);
    MemoryCacheReader cache(bytes);
    for (uint64_t start : {253u, 254u, 255u, 510u})
    {
        SCOPED_TRACE(start);
        CachedStreamReader whole;
        whole.InitRead(cache, 0, bytes.size());
        whole.SetPosition(start);
        uint8_t four[4];
        whole.Read4Bytes(four);
        CachedStreamReader single;
        single.InitRead(cache, 0, bytes.size());
        single.SetPosition(start);
        uint8_t ones[4];
        for (uint8_t& one : ones)
            single.Read1Byte(&one);
        EXPECT_EQ(std::memcmp(four, ones, 4), 0);
        EXPECT_EQ(std::memcmp(four, bytes.data() + start, 4), 0);
        EXPECT_EQ(whole.GetPosition(), start + 4);
        EXPECT_FALSE(whole.IsOutOfBounds());
    }
}

TEST(CachedStreamReaderTest, AReadEndingAtTheRangeEndSucceedsAndOneByteMoreFails)
{
    dynamic_array<uint8_t> bytes = Pattern(600);
    MemoryCacheReader cache(bytes);
    const struct
    {
        uint64_t size;
        bool outOfBounds;
    } cases[] = {{300, false}, {301, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        EngineMessageCapture capture;
        CachedStreamReader reader;
        reader.InitRead(cache, 100, 300);
        std::vector<uint8_t> out(static_cast<size_t>(c.size));
        reader.ReadDirect(out.data(), c.size);
        EXPECT_EQ(reader.IsOutOfBounds(), c.outOfBounds);
        if (!c.outOfBounds)
        {
            EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 100, out.size()), 0);
        }
        EXPECT_EQ(reader.End(), c.outOfBounds ? 100u : 400u);
        EXPECT_EQ(reader.GetBlock(), -1);
    }
}

TEST(CachedStreamReaderTest, DirectReadsOfAnySizeMatchTheData)
{
    dynamic_array<uint8_t> bytes = Pattern(2000);
    MemoryCacheReader cache(bytes);
    const struct
    {
        uint64_t start;
        uint64_t size;
    } cases[] = {{0, 2000}, {3, 1500}, {256, 512}, {255, 2}, {1999, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        CachedStreamReader reader;
        reader.InitRead(cache, 0, bytes.size());
        reader.SetPosition(c.start);
        std::vector<uint8_t> out(static_cast<size_t>(c.size));
        reader.ReadDirect(out.data(), c.size);
        EXPECT_EQ(std::memcmp(out.data(), bytes.data() + c.start, out.size()), 0);
        EXPECT_EQ(reader.GetPosition(), c.start + c.size);
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}

TEST(CachedStreamReaderTest, AMissingResourceImageIsReportedAndGivesNull)
{
    EngineMessageCapture capture;
    dynamic_array<uint8_t> bytes = Pattern(8);
    MemoryCacheReader cache(bytes);
    CachedStreamReader reader;
    reader.InitRead(cache, 0, 8);
    EXPECT_EQ(reader.FetchResourceImageData(1, 0, 4), nullptr);
    EXPECT_EQ(capture.CountStartingWith("Resource image for 'MemoryStream' couldn't be loaded!"), 1);
}

TEST(CacheBaseTest, CachesThatAreNotContiguousReportAddressRequests)
{
    struct NullReader : CacheReaderBase
    {
        void DirectRead(void*, uint64_t, uint64_t) override {}
        void LockCacheBlock(int32_t, char*& start, char*& end) override { start = end = nullptr; }
        void UnlockCacheBlock(int32_t) override {}
        uint64_t GetCacheSize() const override { return 4; }
        EngineString GetPathName() const override { return EngineString("x"); }
        uint64_t GetFileLength() const override { return 0; }
    } reader;
    EngineMessageCapture capture;
    EXPECT_EQ(reader.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(capture.CountStartingWith("GetAddressOfMemory called on CacheReaderBase which does not support it"), 1);
}
} // namespace
} // namespace orvix::test
