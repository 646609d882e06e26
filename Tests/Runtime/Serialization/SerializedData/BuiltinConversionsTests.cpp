#include "Runtime/Serialization/SerializedData/BuiltinConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Runtime/Serialization/SerializedData/SerializedDataTestWorld.h"

namespace orvix::test
{
namespace
{
class BuiltinConversionsTest : public SerializedDataTest
{
protected:
    void SetUp() override
    {
        SerializedDataTest::SetUp();
        RegisterBuiltinConversions();
    }
    void TearDown() override
    {
        UnregisterBuiltinConversions();
        SerializedDataTest::TearDown();
    }
};

// Reads one stored field of storedType (bytes as stored) into a declared
// field of declaredType through the registered conversion.
template<class D>
bool Convert(const char* storedType, int32_t storedSize, std::vector<uint8_t> stored, const char* declaredType, D& out,
             bool bigEndian = false)
{
    TypeTree tree;
    tree.SetNodeType(tree.Root(), "Holder");
    tree.SetNodeName(tree.Root(), "Base");
    const TypeTreeIterator field = tree.AddChild(tree.Root());
    tree.SetNodeType(field, storedType);
    tree.SetNodeName(field, "m_Field");
    tree.GetNode(field).m_ByteSize = storedSize;
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t b : stored)
        bytes.push_back(b);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), bigEndian ? uint32_t(kSwapEndianess) : 0u, kMemTest)
        .InitRead(cache, 0, bytes.size());
    transfer.BeginField("Base", "Holder", nullptr, true);
    ConversionFunction converter = nullptr;
    const int32_t result = transfer.BeginField("m_Field", declaredType, &converter, false);
    bool converted = false;
    if (result == kSafeReadTypeDiffers && converter != nullptr)
        converted = converter(&out, transfer);
    if (result != kSafeReadFieldAbsent)
        transfer.EndField();
    transfer.EndField();
    return converted;
}

TEST_F(BuiltinConversionsTest, SeventyNinePairsAreRegistered)
{
    const char* const names[] = {"UInt64", "SInt64", "int",  "unsigned int", "UInt16", "SInt16",
                                 "UInt8",  "SInt8",  "bool", "float",        "double", "Type*"};
    int count = 0;
    for (const char* stored : names)
    {
        for (const char* declared : names)
            count += FindConversion(stored, declared) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(count, 79);
    const struct
    {
        const char* stored;
        const char* declared;
    } absent[] = {{"SInt64", "int"}, {"float", "int"}, {"double", "int"}, {"SInt64", "SInt64"}, {"UInt8", "Type*"}};
    for (const auto& c : absent)
    {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FindConversion(c.stored, c.declared), nullptr);
    }
    UnregisterBuiltinConversions();
    EXPECT_EQ(FindConversion("int", "float"), nullptr);
}

TEST_F(BuiltinConversionsTest, IntegersWidenNarrowAndBecomeBools)
{
    uint32_t asUnsigned = 0;
    ASSERT_TRUE(Convert("SInt8", 1, {0xFF}, "unsigned int", asUnsigned));
    EXPECT_EQ(asUnsigned, 4294967295u);
    int32_t fromByte = 0;
    ASSERT_TRUE(Convert("UInt8", 1, {0xFF}, "int", fromByte));
    EXPECT_EQ(fromByte, 255);
    uint64_t wide = 0;
    ASSERT_TRUE(Convert("int", 4, {0xFF, 0xFF, 0xFF, 0xFF}, "UInt64", wide));
    EXPECT_EQ(wide, 18446744073709551615ull);
    bool flag = false;
    ASSERT_TRUE(Convert("UInt64", 8, {0, 1, 0, 0, 0, 0, 0, 0}, "bool", flag));
    EXPECT_TRUE(flag);
    uint8_t low = 9;
    ASSERT_TRUE(Convert("UInt64", 8, {0, 1, 0, 0, 0, 0, 0, 0}, "UInt8", low));
    EXPECT_EQ(low, 0);
    int32_t fromBool = 0;
    ASSERT_TRUE(Convert("bool", 1, {2}, "int", fromBool));
    EXPECT_EQ(fromBool, 2);
    int32_t swapped = 0;
    ASSERT_TRUE(Convert("SInt16", 2, {0x01, 0x02}, "int", swapped, true));
    EXPECT_EQ(swapped, 258);
    float asFloat = 0;
    ASSERT_TRUE(Convert("int", 4, {0xFE, 0xFF, 0xFF, 0xFF}, "float", asFloat));
    EXPECT_EQ(asFloat, -2.0f);
}

// A stored bool byte of 2 read into a bool field stores 1: a bool never
// holds another value.
TEST_F(BuiltinConversionsTest, ABoolByteOtherThanOneBecomesTrue)
{
    bool into = false;
    // The same-type pair is registered too; it is what a reader calls for it.
    ConversionFunction same = FindConversion("bool", "bool");
    ASSERT_NE(same, nullptr);
    TypeTree tree;
    tree.SetNodeName(tree.Root(), "Base");
    const TypeTreeIterator field = tree.AddChild(tree.Root());
    tree.SetNodeType(field, "bool");
    tree.SetNodeName(field, "m_Field");
    tree.GetNode(field).m_ByteSize = 1;
    dynamic_array<uint8_t> bytes(kMemTest);
    bytes.push_back(2);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Init(tree.Root(), 0, 1, 0, kMemTest).InitRead(cache, 0, 1);
    transfer.BeginField("Base", "Holder", nullptr, true);
    ASSERT_NE(transfer.BeginField("m_Field", "bool", nullptr, false), kSafeReadFieldAbsent);
    ASSERT_TRUE(same(&into, transfer));
    uint8_t raw = 0;
    std::memcpy(&raw, &into, 1);
    EXPECT_EQ(raw, 1);
}

TEST_F(BuiltinConversionsTest, TypeIDsBecomeTypeRecords)
{
    const struct
    {
        const char* stored;
        int32_t size;
        std::vector<uint8_t> bytes;
        const TypeRecord* expected;
    } cases[] = {
        {"UInt16", 2, {0xFF, 0xFF}, nullptr},
        {"UInt16", 2, {114, 0}, GetScriptTypeRecord()},
        {"int", 4, {0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {"SInt16", 2, {0xFF, 0xFF}, nullptr},
        {"unsigned int", 4, {0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {"int", 4, {0x8D, 0x23, 0, 0}, DataThing::GetClassType()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const TypeRecord* type = reinterpret_cast<const TypeRecord*>(uintptr_t(1));
        ASSERT_TRUE(Convert(c.stored, c.size, c.bytes, "Type*", type));
        EXPECT_EQ(type, c.expected);
    }
    const TypeRecord* unknown = nullptr;
    ASSERT_TRUE(Convert("int", 4, {0x39, 0x30, 0, 0}, "Type*", unknown));
    ASSERT_NE(unknown, nullptr) << "an unknown id gets a record of its own";
    EXPECT_EQ(unknown->persistentTypeID, 12345);
}
} // namespace
} // namespace orvix::test
