#include "Runtime/GfxDevice/InstancingProperties.h"

#include <gtest/gtest.h>

#include "Tests/Runtime/GfxDevice/InstancingFixtures.h"
#include "Tests/Support/LogRecordCapture.h"

namespace
{
using namespace orvix::test;

class InstancingPropertiesTest : public testing::Test
{
protected:
    void SetUp() override { InitInstancingNames(); }

    void Build(std::initializer_list<const GpuProgramReflection*> programs)
    {
        std::vector<const GpuProgramReflection*> list(programs);
        InstancingProperties::BuildFromPrograms(layout, list.data(), int(list.size()));
    }

    InstancingProperties layout;
};

TEST_F(InstancingPropertiesTest, StructArrayOfTwoSizesTheBoundFromTheBufferMaximum)
{
    InstancingSupportScope support(17, 65536);
    struct Case
    {
        const char* first;
        int firstRows;
        uint32_t bound;
        size_t memberCount;
        InstancingBuiltin firstKind;
        uint32_t lastMemberOffset;
    } cases[] = {
        {"orvix_ObjectToWorldArray", 4, 512, 3, kInstancingObjectAndWorldMatrices, 0},
        {"_Color", 1, 511, 2, kInstancingUserProperty, 64},
    };
    for (const Case& c : cases)
    {
        GpuProgramReflection program;
        GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 256);
        GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", 0, 128, 2);
        instances.members.push_back(Member(c.first, 0, c.firstRows, 4));
        instances.members.push_back(Member("orvix_WorldToObjectArray", 64, 4, 4));
        Build({&program});
        EXPECT_TRUE(layout.variableArrays) << c.first;
        EXPECT_EQ(c.bound, layout.instanceBound) << c.first;
        ASSERT_EQ(c.memberCount, layout.members.size()) << c.first;
        EXPECT_EQ(c.firstKind, layout.members[0].Kind()) << c.first;
        ASSERT_EQ(1u, layout.lastMembers.size());
        EXPECT_EQ(c.lastMemberOffset, layout.members[layout.lastMembers[0]].offset) << c.first;
    }
}

TEST_F(InstancingPropertiesTest, CombinedMatricesEndWhereTheInverseEnds)
{
    InstancingSupportScope support(17, 65536);
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 256);
    GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", 0, 128, 2);
    instances.members.push_back(Member("orvix_ObjectToWorldArray", 0, 4, 4));
    instances.members.push_back(Member("orvix_WorldToObjectArray", 64, 4, 4));
    Build({&program});
    ASSERT_EQ(3u, layout.members.size());
    const InstancingMember& combined = layout.members[0];
    EXPECT_EQ(-1, combined.name);
    EXPECT_EQ(32, combined.componentCount);
    EXPECT_EQ(kInstancingScalar, combined.Shape());
    EXPECT_EQ(128u, combined.End());
    EXPECT_TRUE(layout.members[1].IsMerged());
    EXPECT_TRUE(layout.members[2].IsMerged());
    EXPECT_EQ(0u, layout.lastMembers[0]) << "the tie keeps the earlier member";
    EXPECT_EQ(0x18u, layout.builtinMask);
}

TEST_F(InstancingPropertiesTest, WithoutVariableArraysTheDeclaredSizeIsTheBound)
{
    InstancingSupportScope support(8, 16384);
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_Props", 4096);
    buffer.valueParams.push_back(Value("orvix_ObjectToWorldArray", 0, 40, 4, 4));
    buffer.valueParams.push_back(Value("_Color", 2560, 30, 1, 4));
    Build({&program});
    EXPECT_FALSE(layout.variableArrays);
    EXPECT_EQ(30u, layout.instanceBound);
    EXPECT_EQ(1u << kInstancingObjectToWorld, layout.builtinMask);
}

TEST_F(InstancingPropertiesTest, SpriteColourAndFlipMergeOnlyWhenAdjacent)
{
    InstancingSupportScope support(8, 16384);
    struct Case
    {
        int32_t flipOffset;
        size_t members;
        int combinedComponents;
    } cases[] = {{16, 3, 6}, {32, 2, 0}};
    for (const Case& c : cases)
    {
        GpuProgramReflection program;
        GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_Sprite", 1024);
        GpuStructParam& instances = AddStruct(buffer, "SpriteArray", 0, 48, 16);
        instances.members.push_back(Member("orvix_SpriteRendererColorArray", 0, 1, 4));
        instances.members.push_back(Member("orvix_SpriteFlipArray", c.flipOffset, 1, 2));
        Build({&program});
        ASSERT_EQ(c.members, layout.members.size()) << c.flipOffset;
        if (c.combinedComponents != 0)
        {
            EXPECT_EQ(kInstancingSpriteColorAndFlip, layout.members[0].Kind());
            EXPECT_EQ(c.combinedComponents, layout.members[0].componentCount);
            EXPECT_EQ(48, layout.members[0].stride);
        }
        else
        {
            EXPECT_FALSE(layout.members[0].IsMerged());
            EXPECT_FALSE(layout.members[1].IsMerged());
        }
    }
}

TEST_F(InstancingPropertiesTest, OneBufferInTwoStagesGivesEachMemberOnce)
{
    InstancingSupportScope support(8, 16384);
    GpuProgramReflection vertex;
    GpuProgramReflection fragment;
    for (GpuProgramReflection* program : {&vertex, &fragment})
    {
        GpuConstantBuffer& buffer = AddBuffer(*program, "OrvixInstancing_Props", 2048);
        buffer.valueParams.push_back(Value("_Color", 0, 64, 1, 4));
        buffer.valueParams.push_back(Value("_Scale", 1024, 64, 1, 1));
    }
    const GpuProgramReflection* pass[6] = {&vertex, nullptr, nullptr, nullptr, nullptr, &fragment};
    InstancingProperties::BuildFromPass(layout, pass);
    EXPECT_EQ(2u, layout.members.size());
    EXPECT_EQ(1u, layout.constantBuffers.size());
    EXPECT_EQ(MakeConstantBufferKey(Name("OrvixInstancing_Props"), 2048), layout.constantBuffers[0]);
    EXPECT_EQ(2u, layout.propertyUsage.size());
}

TEST_F(InstancingPropertiesTest, InstancedUseWinsOverAPlainUseInAnotherStage)
{
    InstancingSupportScope support(8, 16384);
    GpuProgramReflection vertex;
    AddBuffer(vertex, "OrvixInstancing_Props", 1024).valueParams.push_back(Value("_Tint", 0, 64, 1, 4));
    GpuProgramReflection fragment;
    fragment.valueParams.push_back(Value("_Tint", 0, 0, 1, 4));
    AddBuffer(fragment, "PerMaterial", 64, kGpuConstantBufferOrdinary).valueParams.push_back(Value("_Glow", 0, 0, 1, 1));
    Build({&vertex, &fragment});
    EXPECT_EQ(kInstancingVector, layout.FindUsage(Name("_Tint")));
    EXPECT_EQ(InstancingPropertyUsage::kUsedNotInstanced, layout.FindUsage(Name("_Glow")));
    EXPECT_EQ(-1, layout.FindUsage(Name("_Unused")));
}

TEST_F(InstancingPropertiesTest, NonArrayPropertyIsReportedAndSkipped)
{
    InstancingSupportScope support(8, 16384);
    LogRecordCapture log;
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_Props", 1024);
    buffer.valueParams.push_back(Value("_Single", 0, 0, 1, 4));
    buffer.valueParams.push_back(Value("_Color", 16, 32, 1, 4));
    Build({&program});
    ASSERT_EQ(1u, layout.members.size());
    EXPECT_EQ(Name("_Color"), layout.members[0].name);
    const std::vector<LoggedRecord> records = log.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("Instancing: Ignore non-array property '_Single' declared in cb 'OrvixInstancing_Props'.",
              records[0].message);
    EXPECT_EQ(kLogModeScriptWarning, records[0].mode);
}

TEST_F(InstancingPropertiesTest, UnsupportedTypeLowersTheBoundButIsNeverLast)
{
    InstancingSupportScope support(17, 65536);
    GpuProgramReflection program;
    GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 256);
    GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", 0, 64, 2);
    instances.members.push_back(Member("_Color", 0, 1, 4));
    instances.members.push_back(Member("_Odd", 32, 1, 4, 7));
    Build({&program});
    ASSERT_EQ(2u, layout.members.size());
    EXPECT_EQ(0u, layout.lastMembers[0]);
    EXPECT_EQ(1024u, layout.instanceBound);
    EXPECT_TRUE(layout.CanDraw());
}

TEST_F(InstancingPropertiesTest, BadInputGivesALayoutThatCannotDraw)
{
    InstancingSupportScope support(17, 65536);
    struct Case
    {
        const char* name;
        int32_t offset;
        int32_t type;
    } cases[] = {
        {"a buffer of unsupported members only", 0, 7},
        {"a member starting past the maximum", 65535, 0},
    };
    for (const Case& c : cases)
    {
        GpuProgramReflection program;
        GpuConstantBuffer& buffer = AddBuffer(program, "OrvixInstancing_PerDraw0", 256);
        GpuStructParam& instances = AddStruct(buffer, "OrvixInstancingArray", c.offset, 64, 2);
        instances.members.push_back(Member("_Odd", 0, 1, 4, c.type));
        Build({&program});
        EXPECT_FALSE(layout.CanDraw()) << c.name;
    }
}

TEST_F(InstancingPropertiesTest, SheetsJoinOnlyWhenTheirClassesMatch)
{
    InstancingSupportScope support(8, 16384);
    GpuProgramReflection program;
    AddBuffer(program, "OrvixInstancing_Props", 1024).valueParams.push_back(Value("_Tint", 0, 64, 1, 4));
    program.valueParams.push_back(Value("_Plain", 0, 0, 1, 1));
    Build({&program});
    const float vector[4] = {1, 2, 3, 4};
    const float matrix[16] = {};
    struct Case
    {
        const char* name;
        void (*fill)(ShaderValueBlock&, const float*, const float*);
        bool compatible;
    } cases[] = {
        {"empty", [](ShaderValueBlock&, const float*, const float*) {}, true},
        {"vector instanced as vector",
         [](ShaderValueBlock& s, const float* v, const float*) { s.SetVector(Name("_Tint"), v); }, true},
        {"float instanced as vector", [](ShaderValueBlock& s, const float*, const float*) { s.SetFloat(Name("_Tint"), 1); },
         false},
        {"plainly used", [](ShaderValueBlock& s, const float*, const float*) { s.SetFloat(Name("_Plain"), 1); }, false},
        {"unknown matrix", [](ShaderValueBlock& s, const float*, const float* m) { s.SetMatrix(Name("_Other"), m); },
         true},
        {"texture", [](ShaderValueBlock& s, const float*, const float*) { s.SetTextureWithDimension(Name("_Tex"), 1, 2, 0); },
         false},
        {"array", [](ShaderValueBlock& s, const float* v, const float*) { s.SetArray(Name("_Tint"), kShaderPropertyVector, v, 1); s.SetArray(Name("_Other"), kShaderPropertyFloat, v, 3); },
         false},
    };
    for (const Case& c : cases)
    {
        ShaderValueBlock sheet(kMemShader);
        c.fill(sheet, vector, matrix);
        EXPECT_EQ(c.compatible, InstancingProperties::IsCompatible(layout, sheet)) << c.name;
    }
}

TEST_F(InstancingPropertiesTest, ResetEmptiesTheLayout)
{
    InstancingSupportScope support(21, 65536);
    GpuProgramReflection program;
    AddBuffer(program, "OrvixInstancing_Props", 1024).valueParams.push_back(Value("_Tint", 0, 64, 1, 4));
    Build({&program});
    InstancingProperties::Reset(layout);
    EXPECT_TRUE(layout.members.empty());
    EXPECT_TRUE(layout.propertyUsage.empty());
    EXPECT_FALSE(layout.HasInstancedMembers());
    EXPECT_TRUE(layout.variableArrays);
    InstancingProperties::Init(layout);
    EXPECT_FALSE(layout.variableArrays);
}
} // namespace
