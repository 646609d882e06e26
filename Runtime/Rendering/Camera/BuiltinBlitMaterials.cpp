#include "Runtime/Rendering/Camera/BuiltinBlitMaterials.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Rendering/Material.h"
#include "Runtime/Rendering/ScriptMapper.h"

namespace
{
// Hidden and not saved, like every material the engine makes for itself.
constexpr uint32_t kBlitMaterialHideFlags = 61;

constexpr const char* kBlitShaderNames[kBuiltinBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
};

Material* g_BlitMaterials[kBuiltinBlitMaterialCount] = {};

const RegisterRuntimeInitializeAndCleanup s_BlitMaterialsRegistration(nullptr, &ClearBuiltinBlitMaterials, 0);

bool IsBlitKind(int kind)
{
    return kind >= 0 && kind < kBuiltinBlitMaterialCount;
}
} // namespace

const char* GetBuiltinBlitShaderName(int kind)
{
    return IsBlitKind(kind) ? kBlitShaderNames[kind] : nullptr;
}

Material* GetBuiltinBlitMaterial(int kind)
{
    if (!IsBlitKind(kind))
        return nullptr;
    if (g_BlitMaterials[kind] != nullptr)
        return g_BlitMaterials[kind];
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitShaderNames[kind]) : nullptr;
    if (shader == nullptr)
        return nullptr;
    g_BlitMaterials[kind] = Material::CreateMaterial(shader, kBlitMaterialHideFlags);
    return g_BlitMaterials[kind];
}

Material* GetCachedBuiltinBlitMaterial(int kind)
{
    return IsBlitKind(kind) ? g_BlitMaterials[kind] : nullptr;
}

void ClearBuiltinBlitMaterials(void*)
{
    // The materials are objects of the store, destroyed with it; the slots
    // only forget them, so the next run looks them up again.
    for (Material*& material : g_BlitMaterials)
        material = nullptr;
}
