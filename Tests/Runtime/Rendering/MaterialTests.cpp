#include "Runtime/Rendering/Material.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/ScriptMapper.h"
#include "Tests/Support/FreshObjectWorld.h"

namespace
{
class MaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        orvix::test::BeginFreshObjectWorld();
        RegisterMaterialClass();
        orvix::test::FinishFreshObjectWorld();
    }
    void TearDown() override { orvix::test::EndFreshObjectWorld(); }
};

// Only addresses are compared; no shader or texture is ever made here.
Shader* FakeShader(int i)
{
    static char shaders[4];
    return reinterpret_cast<Shader*>(&shaders[i]);
}
Texture* FakeTexture(int i)
{
    static char textures[4];
    return reinterpret_cast<Texture*>(&textures[i]);
}

TEST_F(MaterialTest, ANewMaterialIsARegisteredObjectWithItsShaderAndHideFlags)
{
    Material* material = Material::CreateMaterial(FakeShader(0), 61);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), FakeShader(0));
    EXPECT_EQ(material->GetHideFlags(), 61u);
    // Patching and scene passes find materials by their class.
    const InstanceID id = material->GetInstanceID();
    ASSERT_NE(id, 0);
    EXPECT_EQ(FindInObjectRegistry(id), material);
    EXPECT_EQ(FindTypeByName("Material", 0), Material::GetClassType());
    EXPECT_EQ(FindTypeByPersistentTypeID(21), Material::GetClassType());
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(Material::GetClassType(), ids, false);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], id);
    Material::DestroyMaterial(material);
    EXPECT_EQ(FindInObjectRegistry(id), nullptr);
    // A material without a shader is still a material.
    material = Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), nullptr);
    EXPECT_EQ(material->SetPass(0), 0);
    Material::DestroyMaterial(material);
    Material::DestroyMaterial(nullptr);
}

TEST_F(MaterialTest, TexturePropertiesAreSetReplacedAndClearedByName)
{
    Material* material = Material::CreateMaterial(nullptr, 0);
    ASSERT_NE(material, nullptr);
    FastPropertyName mainTex, mask;
    mainTex.Init("_MainTex");
    mask.Init("_MaskTex");
    EXPECT_EQ(material->GetTexture(mainTex), nullptr);
    material->SetTexture(mainTex, FakeTexture(0));
    material->SetTexture(mask, FakeTexture(1));
    EXPECT_EQ(material->GetTexture(mainTex), FakeTexture(0));
    material->SetTexture(mainTex, FakeTexture(2));
    EXPECT_EQ(material->GetTexture(mainTex), FakeTexture(2));
    EXPECT_EQ(material->GetTexture(mask), FakeTexture(1));
    material->SetTexture(mainTex, nullptr);
    EXPECT_EQ(material->GetTexture(mainTex), nullptr);
    Material::DestroyMaterial(material);
}

TEST(ScriptMapperTest, ShadersAreFoundByTheirExactNames)
{
    ScriptMapper mapper;
    EXPECT_EQ(mapper.FindShader("Hidden/Internal-GUITexture"), nullptr);
    ASSERT_TRUE(mapper.AddShader("Hidden/Internal-GUITexture", FakeShader(0)));
    ASSERT_TRUE(mapper.AddShader("Sprites/Default", FakeShader(1)));
    ASSERT_TRUE(mapper.AddShader("Sprites/Alias", FakeShader(1)));
    EXPECT_EQ(mapper.FindShader("Hidden/Internal-GUITexture"), FakeShader(0));
    EXPECT_EQ(mapper.FindShader("hidden/internal-guitexture"), nullptr);
    EXPECT_EQ(mapper.FindShader("Hidden/Internal-GUITextur"), nullptr);
    // A later registration under the same name wins.
    ASSERT_TRUE(mapper.AddShader("Hidden/Internal-GUITexture", FakeShader(2)));
    EXPECT_EQ(mapper.FindShader("Hidden/Internal-GUITexture"), FakeShader(2));
    // Removing a shader forgets every name it had, and only those.
    mapper.RemoveShader(FakeShader(1));
    EXPECT_EQ(mapper.FindShader("Sprites/Default"), nullptr);
    EXPECT_EQ(mapper.FindShader("Sprites/Alias"), nullptr);
    EXPECT_EQ(mapper.FindShader("Hidden/Internal-GUITexture"), FakeShader(2));
}

TEST(ScriptMapperTest, TheProcessWideMapperExists)
{
    ScriptMapper* mapper = GetScriptMapper();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(GetScriptMapper(), mapper);
}
} // namespace
