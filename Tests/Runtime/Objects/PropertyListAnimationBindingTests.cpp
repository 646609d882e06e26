#include "Runtime/Objects/PropertyListAnimationBinding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_FloatType = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_OtherType = ORVIX_UNREGISTERED_TYPE_RECORD;

float g_Values[3] = {};
float GetValue(Object*, const BoundProperty&, uint32_t index)
{
    return g_Values[index];
}
void SetValue(Object*, const BoundProperty&, uint32_t index, float value)
{
    g_Values[index] = value;
}

// zlib's crc32 of each name, computed once outside the engine.
const struct
{
    const char* name;
    uint32_t crc;
} kZlibCrcs[] = {
    {"m_Color.r", 0x969C9947u},
    {"m_CookieSize", 0x58DC2852u},
    {"m_Color.g", 0xFB417DACu},
    {"", 0x00000000u},
    {"123456789", 0xCBF43926u},
};

uint32_t ZlibCrc(const char* text)
{
    for (const auto& entry : kZlibCrcs)
    {
        if (std::strcmp(entry.name, text) == 0)
            return entry.crc;
    }
    ADD_FAILURE() << "no zlib value for " << text;
    return 0;
}

TEST(PropertyListAnimationBinding, BindsKnownNamesWithZlibsCrcAndRefusesOthers)
{
    PropertyListAnimationBinding binding;
    ASSERT_TRUE(binding.Add("m_Color.r", &s_FloatType, &GetValue, &SetValue));
    ASSERT_TRUE(binding.Add("m_CookieSize", &s_OtherType, &GetValue, &SetValue));
    ASSERT_TRUE(binding.Add("m_Color.r", &s_OtherType, &GetValue, &SetValue)); // duplicate: the first wins
    const struct
    {
        const char* name;
        bool referenceCurve;
        bool bound;
        const TypeRecord* type;
        int64_t index;
    } cases[] = {
        {"m_Color.r", false, true, &s_FloatType, 0},
        {"m_CookieSize", false, true, &s_OtherType, 1},
        {"m_Color.g", false, false, nullptr, -1},
        {"", false, false, nullptr, -1},
        {"m_Color.r", true, false, nullptr, -1},
    };
    for (const auto& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.GenerateBinding(EngineString(c.name), c.referenceCurve, generic), c.bound) << c.name;
        if (c.bound)
        {
            EXPECT_EQ(generic.attribute, ZlibCrc(c.name)) << c.name;
        }
        GenericBinding asked;
        asked.attribute = ZlibCrc(c.name);
        asked.isReferenceCurve = c.referenceCurve ? 1 : 0;
        int64_t index = -1;
        EXPECT_EQ(binding.GetValueType(asked, &index), c.type) << c.name;
        EXPECT_EQ(binding.GetValueType(asked), c.type) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST(PropertyListAnimationBinding, HashOfTheCheckTextIsTheStandardCrc32)
{
    PropertyListAnimationBinding binding;
    binding.Add("123456789", &s_FloatType, &GetValue, &SetValue);
    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding(EngineString("123456789"), false, generic));
    EXPECT_EQ(generic.attribute, 0xCBF43926u);
    EXPECT_EQ(generic.attribute, ZlibCrc("123456789"));
}

TEST(PropertyListAnimationBinding, CountZeroFailsEveryLookup)
{
    PropertyListAnimationBinding binding;
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding(EngineString("m_Color.r"), false, generic));
    generic.attribute = 0; // the hash an empty table's zeroed slots hold
    EXPECT_EQ(binding.GetValueType(generic), nullptr);
    generic.attribute = ZlibCrc("m_Color.r");
    EXPECT_EQ(binding.GetValueType(generic), nullptr);
}

TEST(PropertyListAnimationBinding, GetterAndSetterOfTheRecordsIndexAreCalled)
{
    PropertyListAnimationBinding binding;
    binding.Add("a", &s_FloatType, &GetValue, &SetValue);
    binding.Add("b", &s_FloatType, &GetValue, &SetValue);
    g_Values[0] = 1.5f;
    g_Values[1] = 2.5f;
    BoundProperty bound;
    bound.propertyIndex = 1;
    EXPECT_EQ(binding.GetFloatValue(bound), 2.5f);
    binding.SetFloatValue(bound, 7.0f);
    EXPECT_EQ(g_Values[1], 7.0f);
    EXPECT_EQ(g_Values[0], 1.5f);
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_TRUE(binding.SerializedPropertyPathToCurveAttribute(EngineString("a")).empty());
    EXPECT_TRUE(binding.CurveAttributeToSerializedPath(GenericBinding()).empty());
    for (int i = 2; i < 16; ++i)
        EXPECT_TRUE(binding.Add("x", &s_FloatType, &GetValue, &SetValue));
    EXPECT_FALSE(binding.Add("seventeenth", &s_FloatType, &GetValue, &SetValue));
}
} // namespace
