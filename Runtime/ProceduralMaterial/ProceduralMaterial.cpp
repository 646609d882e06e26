#include "Runtime/ProceduralMaterial/ProceduralMaterial.h"

#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Texture/Texture.h"

namespace
{
TypeRecord s_ProceduralMaterialType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kProceduralMaterialClassID = 185;
} // namespace

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

const TypeRecord* ProceduralMaterial::GetType() const
{
    return &s_ProceduralMaterialType;
}

const TypeRecord* ProceduralMaterial::GetClassType()
{
    return &s_ProceduralMaterialType;
}

bool ProceduralMaterial::HasLoadedTextureInput() const
{
    for (const ProceduralMaterialInput& input : m_Inputs)
    {
        if (input.type != ProceduralMaterialInput::kTypeImage || input.texture.GetInstanceID() == 0)
            continue;
        if (dynamic_cast<Texture*>(FindInObjectRegistry(input.texture.GetInstanceID())) != nullptr)
            return true;
    }
    return false;
}

void RegisterProceduralMaterialClass()
{
    RegisterConcreteClass(s_ProceduralMaterialType, "ProceduralMaterial", "Core", kProceduralMaterialClassID,
                          Material::GetClassType(), static_cast<int32_t>(sizeof(ProceduralMaterial)),
                          &ProduceObjectOfClass<ProceduralMaterial>);
}
