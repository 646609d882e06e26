#include "Runtime/Serialization/SafeReadTransfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Stored layout: int "a", an array "list" of int, string "s", float "f".
class SafeReadTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int32_t root = tree.AddNode(-1, "Thing", "Base", -1, 0);
        tree.AddNode(root, "int", "a", 4, 0);
        const int32_t list = tree.AddNode(root, "vector", "list", -1, 0);
        const int32_t array = tree.AddNode(list, "Array", "Array", -1, 0);
        tree[array].isArray = true;
        tree.AddNode(array, "int", "data", 4, 0);
        const int32_t s = tree.AddNode(root, "string", "s", -1, 0);
        const int32_t chars = tree.AddNode(s, "Array", "Array", -1, kAlignBytesFlag);
        tree[chars].isArray = true;
        tree.AddNode(chars, "char", "data", 1, 0);
        tree.AddNode(root, "float", "f", 4, 0);
    }
    std::vector<uint8_t> Data(int32_t listCount, int32_t stringLength) const
    {
        std::vector<uint8_t> bytes;
        auto put = [&bytes](int32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        };
        put(11);
        put(listCount);
        for (int32_t i = 0; i < listCount && i < 4; ++i)
            put(100 + i);
        put(stringLength);
        for (int32_t i = 0; i < stringLength && i < 8; ++i)
            bytes.push_back('a');
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        const float f = 2.5f;
        const auto* p = reinterpret_cast<const uint8_t*>(&f);
        bytes.insert(bytes.end(), p, p + 4);
        return bytes;
    }
    TypeTree tree;
};

TEST_F(SafeReadTransferTest, FieldsAreFoundByNameInAnyOrder)
{
    const std::vector<uint8_t> bytes = Data(3, 5);
    CachedStreamReader reader(bytes.data(), bytes.size());
    SafeReadTransfer transfer(tree, reader, 0);
    float f = 0;
    ASSERT_EQ(transfer.BeginField("f", "float", nullptr, false), kSafeReadFieldIdentical);
    EXPECT_TRUE(transfer.ReadDirect(&f, 4));
    transfer.EndField();
    EXPECT_EQ(f, 2.5f);
    int32_t a = 0;
    ASSERT_EQ(transfer.BeginField("a", "int", nullptr, false), kSafeReadFieldIdentical);
    EXPECT_TRUE(transfer.ReadDirect(&a, 4));
    transfer.EndField();
    EXPECT_EQ(a, 11);
    EngineString s(kMemTest);
    ASSERT_EQ(transfer.BeginField("s", "string", nullptr, false), kSafeReadFieldPresent);
    EXPECT_TRUE(transfer.TransferString(s));
    transfer.EndField();
    EXPECT_EQ(s, "aaaaa");
    EXPECT_EQ(transfer.BeginField("missing", "int", nullptr, false), kSafeReadFieldAbsent);
    EXPECT_FALSE(transfer.DidReadLastField());
    SafeReadConverter converter = reinterpret_cast<SafeReadConverter>(1);
    EXPECT_EQ(transfer.BeginField("a", "float", &converter, false), kSafeReadFieldConverted);
    EXPECT_EQ(converter, nullptr);
    transfer.EndField();
    EXPECT_FALSE(transfer.IsFailed());
}

TEST_F(SafeReadTransferTest, BadCountsStopTheReadInsteadOfRunningPastTheData)
{
    const struct
    {
        const char* name;
        int32_t listCount;
        int32_t stringLength;
    } cases[] = {{"negative count", -1, 2},
                 {"count beyond the data", 1000000, 2},
                 {"huge count", 0x7FFFFFFF, 2},
                 {"string beyond the data", 2, 0x40000000},
                 {"negative string", 2, -7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Data(c.listCount, c.stringLength);
        CachedStreamReader reader(bytes.data(), bytes.size());
        SafeReadTransfer transfer(tree, reader, 0);
        float f = -1;
        if (transfer.BeginField("f", "float", nullptr, false) != kSafeReadFieldAbsent)
        {
            transfer.ReadDirect(&f, 4);
            transfer.EndField();
        }
        EXPECT_EQ(f, -1.0f);
        EXPECT_TRUE(transfer.IsFailed());
        EXPECT_LE(reader.GetPosition(), bytes.size());
    }
}
} // namespace
