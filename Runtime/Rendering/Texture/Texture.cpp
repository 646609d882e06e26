#include "Runtime/Rendering/Texture/Texture.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_TextureType = ORVIX_UNREGISTERED_TYPE_RECORD;
} // namespace

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_TexID(0) {}

const TypeRecord* Texture::GetClassType()
{
    return &s_TextureType;
}

const TypeRecord* Texture::GetType() const
{
    return &s_TextureType;
}

void RegisterTextureClass()
{
    RegisterAbstractCoreClass(s_TextureType, "Texture", 27, NamedObject::GetClassType(),
                              static_cast<int32_t>(sizeof(Texture)));
}
