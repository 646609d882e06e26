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
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Material::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<ProceduralMaterial>;
    descriptor.init.className = "ProceduralMaterial";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kProceduralMaterialClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(ProceduralMaterial));
    descriptor.type = &s_ProceduralMaterialType;
    RegisterType(descriptor);
}
