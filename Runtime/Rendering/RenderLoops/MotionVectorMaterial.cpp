#include "Runtime/Rendering/RenderLoops/MotionVectorMaterial.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
Material* g_MotionVectorMaterial = nullptr;

const RegisterRuntimeInitializeAndCleanup s_MotionVectorMaterialCleanup(nullptr, &ClearMotionVectorMaterial, 0);
} // namespace

Material*& GetMotionVectorMaterialSlot()
{
    return g_MotionVectorMaterial;
}

void ClearMotionVectorMaterial(void*)
{
    g_MotionVectorMaterial = nullptr;
}
