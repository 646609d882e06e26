#include "Runtime/Rendering/Texture/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/TextureHandleTable.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_LowerResBlitTextureType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kLowerResBlitTextureClassID = 1480428607;
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

const TypeRecord* LowerResBlitTexture::GetClassType()
{
    return &s_LowerResBlitTextureType;
}

const TypeRecord* LowerResBlitTexture::GetType() const
{
    return &s_LowerResBlitTextureType;
}

LowerResBlitTexture* LowerResBlitTexture::Create(uint32_t hideFlags)
{
    Object* object = ProduceObject(GetClassType(), GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
    if (object == nullptr)
        return nullptr;
    auto* texture = static_cast<LowerResBlitTexture*>(object);
    if (texture->GetInstanceID() == 0)
        AssignInstanceIDAndRegister(texture);
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(hideFlags);
    return texture;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    if (TextureHandleTable* table = GetTextureHandleTable(); table != nullptr && GetTextureID() != 0)
        table->Unregister(GetTextureID());
    Texture::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    m_TexelSizeX = width != 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    m_TexelSizeY = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
}

void RegisterLowerResBlitTextureClass()
{
    RegisterCoreClass(s_LowerResBlitTextureType, "LowerResBlitTexture", kLowerResBlitTextureClassID,
                      Texture::GetClassType(), static_cast<int32_t>(sizeof(LowerResBlitTexture)),
                      &ProduceObjectOfClass<LowerResBlitTexture>);
}
