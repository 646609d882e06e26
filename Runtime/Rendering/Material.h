#pragma once
// A material: a shader and the texture values its passes read. The shader's
// programs come with the shaders subsystem; until then a pass applies the
// values the material holds and nothing else.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Rendering/FastPropertyName.h"

class Shader;
class Texture;

class Material : public NamedObject
{
public:
    explicit Material(MemoryLabel label = kMemMaterial, ObjectCreationMode mode = kObjectCreateNormal);
    ~Material() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // A new registered material made from code; null when the class is not
    // registered. The shader may be null.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static void DestroyMaterial(Material* material);

    Shader* GetShader() const { return m_Shader; }
    void SetShader(Shader* shader) { m_Shader = shader; }
    // The passes of the active sub-shader of its shader; 0 without a shader.
    int32_t GetPassCount() const;

    // A null texture clears the value.
    void SetTexture(FastPropertyName property, Texture* texture);
    Texture* GetTexture(FastPropertyName property) const;

    // Applies the pass on the calling thread's device; the pass's state
    // handle, 0 while the shader brings no state of its own.
    int32_t SetPass(int32_t pass);

private:
    struct TextureValue
    {
        FastPropertyName property;
        Texture* texture;
    };

    Shader* m_Shader;
    dynamic_array<TextureValue> m_Textures{kMemMaterial};
};

// Class ID 21, with its factory.
void RegisterMaterialClass();
