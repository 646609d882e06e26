#pragma once
// A material whose textures a procedural kit generates from its inputs.
// Generation itself comes with the kit; what the rest of the engine asks of
// the material now is which of its inputs are textures it can read.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Rendering/Material.h"

class Texture;

struct ProceduralMaterialInput
{
    // The kit's input types; 8 is an image input fed by a texture.
    static constexpr int32_t kTypeImage = 8;

    int32_t type = 0;
    PPtr<Texture> texture;
};

class ProceduralMaterial : public Material
{
public:
    explicit ProceduralMaterial(MemoryLabel label = kMemSubstance, ObjectCreationMode mode = kObjectCreateNormal);
    ~ProceduralMaterial() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    const dynamic_array<ProceduralMaterialInput>& GetInputs() const { return m_Inputs; }
    void AddInput(const ProceduralMaterialInput& input) { m_Inputs.push_back(input); }

    // True when an image input's texture is loaded now; nothing is loaded
    // to answer.
    bool HasLoadedTextureInput() const;

private:
    dynamic_array<ProceduralMaterialInput> m_Inputs{kMemSubstance};
};

// Class ID 185, derived from Material, with its factory.
void RegisterProceduralMaterialClass();
