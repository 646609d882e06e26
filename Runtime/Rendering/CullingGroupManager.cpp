#include "Runtime/Rendering/CullingGroupManager.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
CullingGroupManager* g_CullingGroupManager = nullptr;

const RegisterRuntimeInitializeAndCleanup s_CullingGroupManagerRegistration(&CreateCullingGroupManager,
                                                                            &DestroyCullingGroupManager, 0);
} // namespace

CullingGroupManager* GetCullingGroupManager()
{
    return g_CullingGroupManager;
}

void CreateCullingGroupManager(void*)
{
    if (g_CullingGroupManager == nullptr)
        g_CullingGroupManager = new (kMemCulling, 16, __FILE__, __LINE__) CullingGroupManager();
}

void DestroyCullingGroupManager(void*)
{
    DeleteLabelled(g_CullingGroupManager, kMemCulling);
    g_CullingGroupManager = nullptr;
}
