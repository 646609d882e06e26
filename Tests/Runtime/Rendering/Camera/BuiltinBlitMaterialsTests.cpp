#include "Runtime/Rendering/Camera/BuiltinBlitMaterials.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/ScriptMapper.h"
#include "Runtime/Rendering/Shader.h"
#include "Tests/Support/FreshObjectWorld.h"

namespace
{
class BuiltinBlitMaterialsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        orvix::test::BeginFreshObjectWorld();
        RegisterMaterialClass();
        orvix::test::FinishFreshObjectWorld();
        ClearBuiltinBlitMaterials(nullptr);
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kBuiltinBlitMaterialCount; ++kind)
        {
            if (Material* material = GetCachedBuiltinBlitMaterial(kind))
                Material::DestroyMaterial(material);
        }
        ClearBuiltinBlitMaterials(nullptr);
        GetScriptMapper()->RemoveShader(&m_Copy);
        GetScriptMapper()->RemoveShader(&m_Depth);
        orvix::test::EndFreshObjectWorld();
    }

    Shader m_Copy{1};
    Shader m_Depth{2};
};

TEST_F(BuiltinBlitMaterialsTest, AMaterialIsMadeOnceFromItsShaderAndForgottenByTheCleanUp)
{
    ASSERT_TRUE(GetScriptMapper()->AddShader("Hidden/BlitCopy", &m_Copy));
    ASSERT_TRUE(GetScriptMapper()->AddShader("Hidden/BlitToDepth_MSAA", &m_Depth));
    const struct
    {
        int kind;
        const Shader* shader;
    } cases[] = {{kBlitCopy, &m_Copy}, {kBlitToDepthMSAA, &m_Depth}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Material* material = GetBuiltinBlitMaterial(c.kind);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetShader(), c.shader);
        EXPECT_EQ(material->GetHideFlags(), 61u);
        EXPECT_EQ(GetBuiltinBlitMaterial(c.kind), material) << "made on first use only";
        EXPECT_EQ(GetCachedBuiltinBlitMaterial(c.kind), material);
    }
    // The kinds whose shaders are not loaded stay empty and are asked for again.
    EXPECT_EQ(GetBuiltinBlitMaterial(kBlitCopyDepth), nullptr);
    EXPECT_EQ(GetCachedBuiltinBlitMaterial(kBlitCopyDepth), nullptr);

    Material* copy = GetCachedBuiltinBlitMaterial(kBlitCopy);
    Material* depth = GetCachedBuiltinBlitMaterial(kBlitToDepthMSAA);
    ClearBuiltinBlitMaterials(nullptr);
    for (int kind = 0; kind < kBuiltinBlitMaterialCount; ++kind)
        EXPECT_EQ(GetCachedBuiltinBlitMaterial(kind), nullptr);
    Material::DestroyMaterial(copy);
    Material::DestroyMaterial(depth);

    // After the clean-up the next use makes a fresh material.
    Material* again = GetBuiltinBlitMaterial(kBlitCopy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetShader(), &m_Copy);
}

TEST_F(BuiltinBlitMaterialsTest, KindsOutsideTheTableHaveNoShaderAndNoMaterial)
{
    for (int kind : {-1, static_cast<int>(kBuiltinBlitMaterialCount), 1000})
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(GetBuiltinBlitShaderName(kind), nullptr);
        EXPECT_EQ(GetBuiltinBlitMaterial(kind), nullptr);
        EXPECT_EQ(GetCachedBuiltinBlitMaterial(kind), nullptr);
    }
}
} // namespace
