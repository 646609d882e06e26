#include "Runtime/GfxDevice/opengles/VertexInputNames.h"

#include <gtest/gtest.h>

namespace
{
TEST(VertexInputNamesTest, EachInputHasItsLegacyAndItsInName)
{
    const struct
    {
        const char* name;
        int32_t index;
    } expected[kVertexInputNameCount] = {
        {"_glesVertex", 0},         {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
        {"_glesNormal", 1},         {"in_NORMAL0", 1},   {"_glesColor", 2},           {"in_COLOR0", 2},
        {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3}, {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
        {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5}, {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
        {"_glesTANGENT", 7},        {"in_TANGENT0", 7},
    };
    for (int i = 0; i < kVertexInputNameCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kVertexInputNames[i].name.c_str(), expected[i].name);
        EXPECT_EQ(kVertexInputNames[i].name.size(), std::strlen(expected[i].name));
        EXPECT_EQ(kVertexInputNames[i].inputIndex, expected[i].index);
    }
}
} // namespace
