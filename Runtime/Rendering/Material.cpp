#include "Runtime/Rendering/Material.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Rendering/Shader.h"

Material::Material(Shader* shader, uint32_t hideFlags) : m_Shader(shader), m_HideFlags(hideFlags) {}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    return new (kMemMaterial, 16, __FILE__, __LINE__) Material(shader, hideFlags);
}

void Material::DestroyMaterial(Material* material)
{
    if (material != nullptr)
        DeleteLabelled(material, kMemMaterial);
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
