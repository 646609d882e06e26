#include "Runtime/GfxDevice/InstancingSupport.h"

#include <algorithm>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

FastPropertyName kInstancingBaseInstanceIDName;
FastPropertyName kInstancingLODFadeArrayName;
FastPropertyName kInstancingSpriteFlipArrayName;
FastPropertyName kInstancingSpriteColorArrayName;
FastPropertyName kInstancingObjectToWorldArrayName;
FastPropertyName kInstancingWorldToObjectArrayName;

namespace
{
constexpr int32_t kInstancingShaderCapsBit = 1 << 11;
constexpr uint32_t kMaxInstancingBufferBytes = 65536;

// Written by the capabilities' finishing step on the main thread while no
// rendering runs; plain reads afterwards from any thread.
uint32_t gInstancingSupportFlags = 0;
uint32_t gMaxInstancingConstantBufferSize = 0;

uint32_t RendererInstancingFlags(int32_t renderer)
{
    switch (renderer)
    {
    case 11: // OpenGL ES 3
    case 17: // OpenGL Core
        return kInstancingVariableArrays | kInstancingBucketedCounts;
    case 16: // Metal
    case 21: // Vulkan
        return kInstancingVariableArrays | kInstancingExactBufferSizes;
    case 2:
    case 13:
    case 14:
    case 18:
    case 23:
        return kInstancingVariableArrays;
    default:
        return 0;
    }
}

void RegisterInstancingSupportEntry(void*)
{
    RegisterInstancingSupportCallback();
}

void UnregisterInstancingSupportEntry(void*)
{
    UnregisterInstancingSupportCallback();
}

struct InstancingNameRegistration
{
    InstancingNameRegistration()
    {
        FastPropertyName::Init(kInstancingBaseInstanceIDName, "orvix_BaseInstanceID");
        FastPropertyName::Init(kInstancingLODFadeArrayName, "orvix_LODFadeArray");
        FastPropertyName::Init(kInstancingSpriteFlipArrayName, "orvix_SpriteFlipArray");
        FastPropertyName::Init(kInstancingSpriteColorArrayName, "orvix_SpriteRendererColorArray");
        FastPropertyName::Init(kInstancingObjectToWorldArrayName, "orvix_ObjectToWorldArray");
        FastPropertyName::Init(kInstancingWorldToObjectArrayName, "orvix_WorldToObjectArray");
    }
};
const InstancingNameRegistration gInstancingNames;
const RegisterRuntimeInitializeAndCleanup gInstancingSupportRegistration(&RegisterInstancingSupportEntry,
                                                                         &UnregisterInstancingSupportEntry, 0);
} // namespace

uint32_t GetInstancingSupportFlags()
{
    return gInstancingSupportFlags;
}

uint32_t GetMaxInstancingConstantBufferSize()
{
    return gMaxInstancingConstantBufferSize;
}

void InitializeInstancingSupport()
{
    gInstancingSupportFlags = 0;
    const GraphicsCaps& caps = *GetGraphicsCaps();
    if ((caps.shaderCaps & kInstancingShaderCapsBit) == 0)
        return;
    gInstancingSupportFlags = kInstancingSupported;
    const uint32_t deviceMaximum = caps.maxConstantBufferSize > 0 ? uint32_t(caps.maxConstantBufferSize) : 0u;
    gMaxInstancingConstantBufferSize = std::min(deviceMaximum, kMaxInstancingBufferBytes);
    if (gMaxInstancingConstantBufferSize == 0)
        return;
    gInstancingSupportFlags |= RendererInstancingFlags(GetGfxDevice().GetRenderer());
}

void RegisterInstancingSupportCallback()
{
    GetEngineCallbacks().graphicsCapsInitialized.Register(&InitializeInstancingSupport);
}

void UnregisterInstancingSupportCallback()
{
    GetEngineCallbacks().graphicsCapsInitialized.Unregister(&InitializeInstancingSupport);
}

bool IsInstancingSupported()
{
    return (gInstancingSupportFlags & kInstancingSupported) != 0;
}

bool UsesBucketedInstanceCounts()
{
    const uint32_t both = kInstancingVariableArrays | kInstancingBucketedCounts;
    return (gInstancingSupportFlags & both) == both;
}
