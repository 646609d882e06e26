#include "Runtime/GfxDevice/GlslStageBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/EngineString.h"

namespace
{
struct BlockCase
{
    const char* what;
    const char* name;
    const char* source;
    const char* body;
    const char* remainder;
};

const BlockCase kBlockCases[] = {
    {"shared lines around two stages", "VERTEX",
     "shared1\n#ifdef VERTEX\nv1\nv2\n#endif\nshared2\n#ifdef FRAGMENT\nf1\n#endif\nshared3\n", "\nv1\nv2\n",
     "shared1\nshared2\n#ifdef FRAGMENT\nf1\n#endif\nshared3\n"},
    {"the other stage of the same source", "FRAGMENT",
     "shared1\n#ifdef VERTEX\nv1\n#endif\nshared2\n#ifdef FRAGMENT\nf1\n#endif\nshared3\n", "\nf1\n",
     "shared1\n#ifdef VERTEX\nv1\n#endif\nshared2\nshared3\n"},
    {"a nested pair stays in the body", "VERTEX", "#ifdef VERTEX\na\n#if X\nb\n#endif\nc\n#endif\nrest\n",
     "\na\n#if X\nb\n#endif\nc\n", "rest\n"},
    {"ifndef and ifdef open, else and elif do not", "VERTEX",
     "#ifdef VERTEX\n#ifndef A\n#else\n#elif B\n#endif\n#ifdef C\n#endif\nx\n#endif\n",
     "\n#ifndef A\n#else\n#elif B\n#endif\n#ifdef C\n#endif\nx\n", ""},
    {"two blocks of one name are joined", "VERTEX", "s\n#ifdef VERTEX\none\n#endif\nt\n#ifdef VERTEX\ntwo\n#endif\nu\n",
     "\none\n\ntwo\n", "s\nt\nu\n"},
    {"a marker at the very end opens nothing", "VERTEX", "code\n#ifdef VERTEX", "", "code\n#ifdef VERTEX"},
    {"an unterminated block stays whole", "VERTEX", "a\n#ifdef VERTEX\nb\n", "", "a\n#ifdef VERTEX\nb\n"},
    {"a longer word opens nothing", "VERTE", "#ifdef VERTEX\nv\n#endif\n", "", "#ifdef VERTEX\nv\n#endif\n"},
    {"a name that never occurs", "HULL", "plain\n", "", "plain\n"},
    {"a tab after the name opens the block", "DOMAIN", "#ifdef DOMAIN\td\n#endif", "\td\n", ""},
    {"the endif's last character ends the text", "VERTEX", "#ifdef VERTEX\nv\n#endif", "\nv\n", ""},
    {"a block right after a block", "VERTEX", "#ifdef VERTEX\na\n#endif\n#ifdef VERTEX\nb\n#endif\n", "\na\n\nb\n", ""},
};

TEST(ExtractDefineBlocksTest, CutsEveryTopLevelBlockOfTheName)
{
    for (const BlockCase& test : kBlockCases)
    {
        SCOPED_TRACE(test.what);
        const EngineString source(test.source, std::strlen(test.source));
        EngineString body;
        EngineString remainder;
        ExtractDefineBlocks(body, test.name, source, &remainder);
        EXPECT_EQ(std::string(body.c_str(), body.size()), test.body);
        EXPECT_EQ(std::string(remainder.c_str(), remainder.size()), test.remainder);
    }
}

TEST(ExtractDefineBlocksTest, WorksWithoutARemainderAndEmptiesTheBodyFirst)
{
    const EngineString source("#ifdef VERTEX\nv\n#endif\n");
    EngineString body("left over");
    ExtractDefineBlocks(body, "VERTEX", source, nullptr);
    EXPECT_STREQ(body.c_str(), "\nv\n");
    ExtractDefineBlocks(body, "GEOMETRY", source, nullptr);
    EXPECT_TRUE(body.empty());
}

struct NameCase
{
    const char* name;
    bool result;
    const char* structName;
    const char* memberName;
    int32_t index;
    const char* error;
};

const NameCase kNameCases[] = {
    {"lights[3].color", true, "lights", "color", 3, ""},
    {"lights[0].color", true, "lights", "color", 0, ""},
    {"lights[-2].color", true, "lights", "color", -2, ""},
    {"lights[ 4].color", true, "lights", "color", 4, ""},
    {"lights[5x].color", true, "lights", "color", 5, ""},
    {"lights[1].pos.x", true, "lights", "pos.x", 1, ""},
    {"lights[].color", true, "", "", 0, "array index of struct parameter 'lights[].color' cannot be recognized"},
    {"lights[00].color", true, "", "", 0, "array index of struct parameter 'lights[00].color' cannot be recognized"},
    {"lights[ab].color", true, "", "", 0, "array index of struct parameter 'lights[ab].color' cannot be recognized"},
    {"a[1].b[2].c", true, "", "", 7, "struct parameter 'a[1].b[2].c' has nested arrays"},
    {"lights].color", true, "", "", 0, "array index of struct parameter 'lights].color' cannot be recognized"},
    {"a].b[1", true, "", "", 0, "array index of struct parameter 'a].b[1' cannot be recognized"},
    {"lights[3]", false, "", "", 7, ""},
    {"plain", false, "", "", 7, ""},
};

TEST(ParseStructArrayMemberNameTest, SplitsMemberNamesAndReportsTheFormsItCannotTake)
{
    for (const NameCase& test : kNameCases)
    {
        SCOPED_TRACE(test.name);
        EngineString structName;
        EngineString memberName;
        int32_t index = 7;
        EngineString error;
        EXPECT_EQ(ParseStructArrayMemberName(test.name, structName, memberName, index, error), test.result);
        EXPECT_STREQ(structName.c_str(), test.structName);
        EXPECT_STREQ(memberName.c_str(), test.memberName);
        EXPECT_EQ(index, test.index);
        EXPECT_STREQ(error.c_str(), test.error);
    }
}
} // namespace
