#include "Runtime/Serialization/BinaryTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector3f.h"
#include "Tests/Runtime/Serialization/SerializationTestSupport.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
struct Everything
{
    bool flag = false;
    uint8_t small = 0;
    int16_t shortValue = 0;
    int32_t count = 0;
    uint64_t big = 0;
    double precise = 0;
    EngineString name;
    dynamic_array<int32_t> numbers{kMemTest};
    dynamic_array<EngineString> words{kMemTest};
    dynamic_array<Vector3f> points{kMemTest};
    ColorRGBA color;

    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(shortValue, "shortValue");
        transfer.Align();
        transfer.Transfer(count, "count");
        transfer.Transfer(big, "big");
        transfer.Transfer(precise, "precise");
        transfer.Transfer(name, "name");
        transfer.Transfer(numbers, "numbers");
        transfer.Transfer(words, "words");
        transfer.Transfer(points, "points");
        transfer.Transfer(color, "color");
    }
};

Everything Sample()
{
    Everything value;
    value.flag = true;
    value.small = 200;
    value.shortValue = -2;
    value.count = 123456;
    value.big = 0x0102030405060708ull;
    value.precise = 2.5;
    value.name = "abcde";
    for (int32_t i = 0; i < 70; ++i)
        value.numbers.push_back(i * 3);
    value.words.push_back(EngineString("x"));
    value.words.push_back(EngineString(""));
    value.words.push_back(EngineString("a longer word than the inline storage"));
    value.points.push_back(Vector3f(1, 2, 3));
    value.color = ColorRGBA(0.5f, 0.25f, 1, 0);
    return value;
}

template<class Reader> void ReadFields(Everything& value, dynamic_array<uint8_t>& bytes, uint64_t* end = nullptr)
{
    MemoryCacheReader cache(bytes);
    Reader reader(0);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    value.Transfer(reader);
    const uint64_t reached = reader.GetCachedReader().End();
    if (end != nullptr)
        *end = reached;
}

void ExpectSame(const Everything& a, const Everything& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.small, b.small);
    EXPECT_EQ(a.shortValue, b.shortValue);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.precise, b.precise);
    EXPECT_STREQ(a.name.c_str(), b.name.c_str());
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    for (size_t i = 0; i < a.numbers.size(); ++i)
        EXPECT_EQ(a.numbers[i], b.numbers[i]);
    ASSERT_EQ(a.words.size(), b.words.size());
    for (size_t i = 0; i < a.words.size(); ++i)
        EXPECT_STREQ(a.words[i].c_str(), b.words[i].c_str());
    ASSERT_EQ(a.points.size(), b.points.size());
    EXPECT_EQ(a.points[0].z, b.points[0].z);
    EXPECT_TRUE(a.color == b.color);
}

TEST(BinaryTransferTest, EveryKindOfFieldRoundTripsInBothByteOrders)
{
    Everything written = Sample();
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        const std::vector<uint8_t> bytes =
            swapped ? WriteFields<Everything, SwappedBinaryWriteTransfer>(written) : WriteFields(written);
        dynamic_array<uint8_t> stored = MakeBytes(bytes);
        Everything read;
        uint64_t end = 0;
        if (swapped)
            ReadFields<SwappedBinaryReadTransfer>(read, stored, &end);
        else
            ReadFields<BinaryReadTransfer>(read, stored, &end);
        EXPECT_EQ(end, bytes.size());
        ExpectSame(read, written);
        // The count of "numbers" sits after 4 + 4 + 4 + 8 + 8 + (4 + 5 + 3) bytes.
        const uint8_t little[4] = {70, 0, 0, 0};
        const uint8_t big[4] = {0, 0, 0, 70};
        EXPECT_EQ(std::memcmp(bytes.data() + 40, swapped ? big : little, 4), 0);
    }
}

struct FiveTypelessBytes
{
    uint8_t data[5] = {1, 2, 3, 4, 5};
    template<class T> void Transfer(T& transfer)
    {
        int32_t size = 5;
        transfer.TransferTypelessDataSize(&size, "blob", 0);
        transfer.TransferTypelessData(5, data, 0);
    }
};
struct OneStreamingInfo
{
    StreamingInfo info;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(info, "info"); }
};
struct OneString
{
    EngineString text;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(text, "text"); }
};
struct OneIntArray
{
    dynamic_array<int32_t> values{kMemTest};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(values, "values"); }
};

TEST(BinaryTransferTest, StreamLayoutsOfTypelessDataStringsAndStreamingInfo)
{
    FiveTypelessBytes blob;
    OneStreamingInfo info;
    info.info.offset = 7;
    info.info.size = 9;
    info.info.path = "a";
    OneString empty;
    const struct
    {
        const char* name;
        std::vector<uint8_t> written;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"five typeless bytes", WriteFields(blob), {5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}},
        {"streaming info with path a", WriteFields(info), {7, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0}},
        {"empty string", WriteFields(empty), {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(BinaryTransferTest, TypelessDataReadsBackOrIsSkippedToTheSamePosition)
{
    dynamic_array<uint8_t> bytes = MakeBytes({5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 9, 0, 0, 0});
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        int32_t size = 0;
        reader.TransferTypelessDataSize(&size, "blob", 0);
        uint8_t data[5] = {};
        reader.TransferTypelessData(static_cast<uint32_t>(size), keep ? data : nullptr, 0);
        EXPECT_EQ(size, 5);
        EXPECT_EQ(reader.GetCachedReader().GetPosition(), 12u);
        EXPECT_EQ(data[4], keep ? 5 : 0);
        int32_t after = 0;
        reader.Transfer(after, "after");
        EXPECT_EQ(after, 9);
    }
}

// Counts come from files: one that cannot fit in the bytes left is the
// corrupted-data report, an empty container and no allocation.
TEST(BinaryTransferTest, CountsBeyondTheDataAreRefusedBeforeAllocating)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"huge array count", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
        {"negative count", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"count one past the data", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineMessageCapture capture;
        dynamic_array<uint8_t> bytes = MakeBytes(c.bytes);
        OneIntArray numbers;
        MemoryCacheReader cache(bytes);
        BinaryReadTransfer reader(0);
        reader.GetCachedReader().InitRead(cache, 0, bytes.size());
        numbers.Transfer(reader);
        EXPECT_EQ(numbers.values.size(), 0u);
        EXPECT_EQ(numbers.values.capacity(), 0u);
        EXPECT_TRUE(reader.GetCachedReader().IsOutOfBounds());
        EXPECT_GE(capture.CountStartingWith("The file 'MemoryStream' is corrupted!"), 1);
    }
}

TEST(BinaryTransferTest, AStoredBoolByteOtherThanOneReadsAsTrue)
{
    dynamic_array<uint8_t> bytes = MakeBytes({2, 0});
    MemoryCacheReader cache(bytes);
    BinaryReadTransfer reader(0);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    bool first = false;
    bool second = true;
    reader.Transfer(first, "first");
    reader.Transfer(second, "second");
    uint8_t raw;
    std::memcpy(&raw, &first, 1);
    EXPECT_EQ(raw, 1);
    EXPECT_FALSE(second);
}
} // namespace
} // namespace orvix::test
