#include "Runtime/Rendering/ShaderValueBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A sheet with every kind, set out of kind order and with one value resized,
// so the data holds a dead stretch that the flattened form must carry too.
void FillSheet(ShaderValueBlock& sheet)
{
    const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    float matrices[32];
    for (int i = 0; i < 32; ++i)
        matrices[i] = float(i) * 0.25f;
    sheet.SetBuffer(50, 9);
    sheet.SetVector(20, vector);
    sheet.SetFloat(10, 0.5f);
    sheet.SetArray(30, kShaderPropertyMatrix, matrices, 2);
    sheet.SetTextureWithDimension(40, 7, 3, 11, 1);
    sheet.SetFloat(11, 1.5f);
    sheet.SetArray(10, kShaderPropertyFloat, matrices, 3);
}

std::vector<uint32_t> Flatten(const ShaderValueBlock& sheet)
{
    std::vector<uint32_t> words(sheet.GetSerializedSize() / 4);
    sheet.Serialize(words.data());
    return words;
}
} // namespace

TEST(ShaderValueBlockTest, AFlattenedSheetReadsBackAsAViewOfTheSameProperties)
{
    ShaderValueBlock sheet(kMemTempAlloc);
    FillSheet(sheet);
    ASSERT_EQ(sheet.GetSerializedSize(), 32 + 4 * (2 * sheet.names.size()) + sheet.data.size());
    const std::vector<uint32_t> words = Flatten(sheet);
    // The third header word carries the property count in its upper half.
    EXPECT_EQ(words[5], 6u);

    ShaderValueBlock view(kMemTempAlloc);
    ASSERT_TRUE(view.InitFromFlattened(words.data(), words.size() * 4));
    EXPECT_FALSE(view.names.IsOwned());
    EXPECT_EQ(static_cast<const void*>(view.names.data()), static_cast<const void*>(words.data() + 6));
    ASSERT_EQ(view.GetPropertyCount(), sheet.GetPropertyCount());
    for (int kind = 0; kind <= kShaderPropertyKindCount; ++kind)
        EXPECT_EQ(view.kindStart[kind], sheet.kindStart[kind]) << kind;
    for (int32_t i = 0; i < sheet.GetPropertyCount(); ++i)
    {
        EXPECT_EQ(view.names[i], sheet.names[i]);
        EXPECT_EQ(view.descriptions[i], sheet.descriptions[i]);
    }
    const int32_t floats = view.Find(kShaderPropertyFloat, 10);
    ASSERT_GE(floats, 0);
    EXPECT_EQ(view.GetElementCount(floats), 3u);
    EXPECT_EQ(std::memcmp(view.GetValue(floats), sheet.GetValue(sheet.Find(kShaderPropertyFloat, 10)), 12), 0);
    const ShaderTextureValue* texture = view.FindTexture(40);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->texture, 7);
    EXPECT_EQ(texture->dimension, 3);
    int32_t buffer = 0;
    EXPECT_TRUE(view.FindBuffer(50, buffer));
    EXPECT_EQ(buffer, 9);
    EXPECT_EQ(std::memcmp(view.data.data(), sheet.data.data(), sheet.data.size()), 0);
}

TEST(ShaderValueBlockTest, AnEmptySheetFlattensToItsFixedPartAlone)
{
    ShaderValueBlock sheet(kMemTempAlloc);
    EXPECT_EQ(sheet.GetSerializedSize(), 32u);
    const std::vector<uint32_t> words = Flatten(sheet);
    ShaderValueBlock view(kMemTempAlloc);
    ASSERT_TRUE(view.InitFromFlattened(words.data(), words.size() * 4));
    EXPECT_EQ(view.GetPropertyCount(), 0);
}

TEST(ShaderValueBlockTest, BytesThatDoNotHoldASheetAreRefusedAndLeaveItOwningNothing)
{
    ShaderValueBlock source(kMemTempAlloc);
    FillSheet(source);
    const std::vector<uint32_t> good = Flatten(source);
    const size_t count = static_cast<size_t>(source.GetPropertyCount());
    const size_t descriptions = 6 + count;
    struct Case
    {
        const char* what;
        size_t word;
        uint32_t value;
        int sizeChange;
    };
    const Case cases[] = {
        {"shorter than the fixed part", 0, good[0], -int(good.size() * 4) + 28},
        {"one byte short", 0, good[0], -1},
        {"a count beyond the bytes", 5, 0x40000000u, 0},
        {"kind starts out of order", 2, good[3] + 1, 0},
        {"a first kind not starting at zero", 0, 1, 0},
        {"a stored data size that disagrees", good.size() - 2, good[good.size() - 2] + 4, 0},
        {"a value past the data", descriptions, (1u << 20) | 0xFFFFF, 0},
        {"an element count past the data", descriptions, 1023u << 20, 0},
    };
    for (const Case& test : cases)
    {
        std::vector<uint32_t> words = good;
        words[test.word] = test.value;
        ShaderValueBlock view(kMemTempAlloc);
        EXPECT_FALSE(view.InitFromFlattened(words.data(), words.size() * 4 + test.sizeChange)) << test.what;
        EXPECT_EQ(view.GetPropertyCount(), 0) << test.what;
    }

    // A sheet that viewed bytes once and is then refused lets them go: a later
    // value goes to storage of its own.
    std::vector<uint32_t> words = good;
    ShaderValueBlock view(kMemTempAlloc);
    ASSERT_TRUE(view.InitFromFlattened(words.data(), words.size() * 4));
    EXPECT_FALSE(view.InitFromFlattened(words.data(), 8));
    view.SetFloat(99, 2.0f);
    EXPECT_TRUE(view.names.IsOwned());
    EXPECT_EQ(words, good);
    const std::vector<uint8_t> misaligned(good.size() * 4 + 1);
    EXPECT_FALSE(view.InitFromFlattened(misaligned.data() + 1, good.size() * 4));
}
