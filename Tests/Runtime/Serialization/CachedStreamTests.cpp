#include "Runtime/Serialization/CachedStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/BinaryTransfer.h"

namespace
{
TEST(CachedStreamTest, WritesCrossBlockBoundariesAndReadsBackTheSameBytes)
{
    MemoryCacheWriter store(kMemTest, 8);
    CachedStreamWriter writer(store);
    std::vector<uint8_t> bytes(37);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(writer.Write(bytes.data(), 5));
    ASSERT_TRUE(writer.Write(bytes.data() + 5, 32));
    EXPECT_EQ(store.GetLength(), 37u);
    CachedStreamReader reader(store.GetData(), store.GetLength());
    std::vector<uint8_t> back(37);
    ASSERT_TRUE(reader.Read(back.data(), 37));
    EXPECT_EQ(back, bytes);
}

TEST(CachedStreamTest, AReadPastTheEndIsRefusedAndMovesNothing)
{
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    CachedStreamReader reader(bytes, sizeof(bytes));
    uint8_t out[8] = {};
    const struct
    {
        size_t size;
        bool accepted;
        size_t position;
    } steps[] = {{4, true, 4}, {3, false, 4}, {2, true, 6}, {1, false, 6}, {0, true, 6}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.size);
        EXPECT_EQ(reader.Read(out, step.size), step.accepted);
        EXPECT_EQ(reader.GetPosition(), step.position);
    }
    EXPECT_FALSE(reader.Skip(1));
}

TEST(BinaryTransferTest, ValuesAndStringsRoundTripWithAlignment)
{
    MemoryCacheWriter store(kMemTest);
    BinaryWriteTransfer writer(store, 0);
    const int32_t number = -5;
    const uint8_t flag = 1;
    writer.Transfer(number);
    writer.Transfer(flag);
    writer.Align();
    writer.TransferString("xyz", 3);
    EXPECT_EQ(store.GetLength(), 4u + 4u + 4u + 4u);

    CachedStreamReader reader(store.GetData(), store.GetLength());
    BinaryReadTransfer transfer(reader, 0);
    int32_t readNumber = 0;
    uint8_t readFlag = 0;
    EngineString text(kMemTest);
    EXPECT_TRUE(transfer.Transfer(readNumber));
    EXPECT_TRUE(transfer.Transfer(readFlag));
    transfer.Align();
    EXPECT_TRUE(transfer.TransferString(text));
    EXPECT_EQ(readNumber, -5);
    EXPECT_EQ(readFlag, 1);
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    EXPECT_FALSE(transfer.Transfer(readNumber)) << "nothing left";
    EXPECT_TRUE(transfer.IsFailed());
}
} // namespace
