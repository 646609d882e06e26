#include "Runtime/Rendering/RenderLoops/ScreenSpaceShadowMaterial.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
Material* g_ScreenSpaceShadowMaterial = nullptr;

const RegisterRuntimeInitializeAndCleanup s_ScreenSpaceShadowMaterialCleanup(nullptr, &ClearScreenSpaceShadowMaterial, 0);
} // namespace

Material*& GetScreenSpaceShadowMaterialSlot()
{
    return g_ScreenSpaceShadowMaterial;
}

void ClearScreenSpaceShadowMaterial(void*)
{
    g_ScreenSpaceShadowMaterial = nullptr;
}
