#include "Runtime/Rendering/Material.h"

#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Shader.h"

namespace
{
TypeRecord s_MaterialType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMaterialClassID = 21;
} // namespace

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Shader(nullptr) {}

Material::~Material() = default;

const TypeRecord* Material::GetClassType()
{
    return &s_MaterialType;
}

const TypeRecord* Material::GetType() const
{
    return &s_MaterialType;
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Object* object = ProduceObject(GetClassType(), GetClassType(), 0, kMemMaterial, kObjectCreateNormal);
    if (object == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(object);
    if (material->GetInstanceID() == 0)
        AssignInstanceIDAndRegister(material);
    material->Reset();
    material->m_Shader = shader;
    material->SetHideFlags(hideFlags);
    material->AwakeAfterLoad(4);
    return material;
}

void Material::DestroyMaterial(Material* material)
{
    if (material != nullptr)
        DestroySingleObject(material);
}

int32_t Material::GetPassCount() const
{
    return m_Shader != nullptr ? m_Shader->GetActiveSubShaderPassCount() : 0;
}

void Material::SetTexture(FastPropertyName property, Texture* texture)
{
    for (TextureValue& value : m_Textures)
    {
        if (value.property.index == property.index)
        {
            value.texture = texture;
            return;
        }
    }
    m_Textures.push_back(TextureValue{property, texture});
}

Texture* Material::GetTexture(FastPropertyName property) const
{
    for (const TextureValue& value : m_Textures)
    {
        if (value.property.index == property.index)
            return value.texture;
    }
    return nullptr;
}

int32_t Material::SetPass(int32_t pass)
{
    (void)pass;
    return 0;
}

void RegisterMaterialClass()
{
    RegisterConcreteClass(s_MaterialType, "Material", "Core", kMaterialClassID, NamedObject::GetClassType(),
                          static_cast<int32_t>(sizeof(Material)), &ProduceObjectOfClass<Material>);
}
