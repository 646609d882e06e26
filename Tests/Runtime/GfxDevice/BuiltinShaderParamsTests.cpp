#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

namespace
{
class BuiltinShaderParamsTest : public testing::Test
{
protected:
    // Create twice: the second call must keep the table.
    void SetUp() override
    {
        BuiltinParamNames::Create();
        BuiltinParamNames::Create();
    }
    void TearDown() override { BuiltinParamNames::Destroy(); }
};

enum Group
{
    kProgramMatrix,
    kVector,
    kMatrix,
    kTexture
};

bool FindIn(Group group, const char* name, int32_t* id)
{
    switch (group)
    {
        case kProgramMatrix: return FindProgramMatrix(name, id);
        case kVector: return FindBuiltinVector(name, id);
        case kMatrix: return FindBuiltinMatrix(name, id);
        case kTexture: return FindBuiltinTexture(name, id);
    }
    return false;
}
} // namespace

TEST_F(BuiltinShaderParamsTest, NamesAliasesAndArrayNamesResolveToTheirIdentifiers)
{
    struct Case
    {
        Group group;
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {kVector, "glstate_light2_position", 10},     {kVector, "orvix_LightColor", 0},
        {kVector, "orvix_LightColor3", 3},            {kVector, "glstate_light3_spotDirection", 19},
        {kVector, "_ShadowOffsets", 48},              {kVector, "orvix_CameraWorldClipPlanes", 88},
        {kVector, "orvix_MotionVectorsParams", 116},  {kVector, "orvix_StereoEyeIndex", 112},
        {kMatrix, "_World2Shadow", 6},                {kMatrix, "orvix_WorldToShadow", 6},
        {kMatrix, "orvix_World2Shadow3", 9},          {kMatrix, "_LightMatrix0", 15},
        {kMatrix, "glstate_matrix_projection", 0},    {kMatrix, "orvix_MatrixNonJitteredVP", 21},
        {kProgramMatrix, "_Object2World", 0},         {kProgramMatrix, "_World2Object", 1},
        {kProgramMatrix, "glstate_matrix_projection", 4}, {kProgramMatrix, "orvix_MatrixVP", 5},
        {kTexture, "white", 0},                       {kTexture, "orvix_ProbeVolumeSH", 22},
        {kTexture, "greyscaleRamp", 6},
    };
    for (const Case& c : cases)
    {
        int32_t id = -7;
        EXPECT_TRUE(FindIn(c.group, c.name, &id)) << c.name;
        EXPECT_EQ(c.id, id) << c.name;
    }
}

TEST_F(BuiltinShaderParamsTest, NamesOutsideAGroupAreAbsentAndLeaveTheIdentifier)
{
    const std::pair<Group, const char*> cases[] = {
        {kVector, "_Object2World"}, {kMatrix, "_Object2World"}, {kTexture, "_Object2World"},
        {kVector, "orvix_LightColor8"}, {kVector, "zzz"}, {kVector, ""}, {kTexture, "whit"},
        {kMatrix, "orvix_WorldToShadow4"}, {kVector, nullptr},
    };
    for (const auto& [group, name] : cases)
    {
        int32_t id = -7;
        EXPECT_FALSE(FindIn(group, name, &id)) << (name ? name : "null");
        EXPECT_EQ(-7, id);
    }
}

TEST_F(BuiltinShaderParamsTest, ArraySizesSitAtTheFirstIdentifierOnly)
{
    EXPECT_EQ(8, GetBuiltinVectorArraySize(0));
    EXPECT_EQ(1, GetBuiltinVectorArraySize(1));
    EXPECT_EQ(4, GetBuiltinVectorArraySize(48));
    EXPECT_EQ(6, GetBuiltinVectorArraySize(88));
    EXPECT_EQ(4, GetBuiltinMatrixArraySize(6));
    EXPECT_EQ(1, GetBuiltinMatrixArraySize(7));
    for (int32_t id : {-1, 117, 100000})
        EXPECT_EQ(1, GetBuiltinVectorArraySize(id));
    for (int32_t id : {-1, 22})
        EXPECT_EQ(1, GetBuiltinMatrixArraySize(id));
    EXPECT_TRUE(IsBuiltinArrayName("orvix_SpotDirection"));
    EXPECT_TRUE(IsBuiltinArrayName("orvix_WorldToShadow"));
    EXPECT_FALSE(IsBuiltinArrayName("orvix_SpotDirection0"));
    EXPECT_FALSE(IsBuiltinArrayName("_World2Shadow"));
}

TEST_F(BuiltinShaderParamsTest, NamesOfIdentifiersAreInIdentifierOrder)
{
    EXPECT_STREQ("orvix_LightPosition0", GetBuiltinVectorName(8));
    EXPECT_STREQ("_Time", GetBuiltinVectorName(74));
    EXPECT_STREQ("orvix_WorldToShadow0", GetBuiltinMatrixName(6));
    EXPECT_STREQ("orvix_ObjectToWorld", GetProgramMatrixName(0));
    EXPECT_STREQ("blackCube", GetBuiltinTextureName(8));
    EXPECT_STREQ("<noninit>", GetBuiltinVectorName(117));
    EXPECT_STREQ("<noninit>", GetBuiltinMatrixName(-1));
    EXPECT_STREQ("<noninit>", GetBuiltinTextureName(23));
    EXPECT_STREQ("<noninit>", GetProgramMatrixName(6));
    // Every identifier's own name finds it again.
    for (int32_t id = 0; id < kBuiltinVectorCount; ++id)
    {
        int32_t found = -1;
        EXPECT_TRUE(FindBuiltinVector(GetBuiltinVectorName(id), &found));
        EXPECT_EQ(id, found);
    }
    for (int32_t id = 0; id < kBuiltinTextureCount; ++id)
    {
        int32_t found = -1;
        EXPECT_TRUE(FindBuiltinTexture(GetBuiltinTextureName(id), &found));
        EXPECT_EQ(id, found);
    }
}

TEST(BuiltinValueBlockTest, ANewBlockHasItsDefaults)
{
    const BuiltinValueBlock block;
    EXPECT_EQ(0, block.changed);
    for (int i = 0; i < kBuiltinVectorCount; ++i)
    {
        const Vector4f& v = block.vectors[i];
        const float x = i >= kBuiltinVectorLightPosition0 && i < kBuiltinVectorLightPosition0 + 8 ? 1.0f : 0.0f;
        EXPECT_EQ(x, v.x) << i;
        EXPECT_EQ(0.0f, v.y);
        EXPECT_EQ(0.0f, v.z);
        EXPECT_EQ(0.0f, v.w);
    }
    for (const Matrix4x4f& m : block.matrices)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(0.0f, m[i]);
    for (const BuiltinTextureRecord& t : block.textures)
    {
        EXPECT_EQ(0, t.textureID);
        EXPECT_EQ(0, t.boundDimension);
        EXPECT_EQ(1, t.requiredDimension);
        EXPECT_EQ(0, t.reserved0);
        EXPECT_EQ(0, t.reserved1);
        EXPECT_EQ(-1, t.reserved2);
    }
}
