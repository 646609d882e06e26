#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Zero at process start; written on the main thread only.
ManagerContext g_ManagerContext;

const char* const kManagerClassNames[kManagerContextCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "OrvixAnalyticsManager",
    "OrvixConnectSettings",
    "CrashReportManager",
    "PerformanceReportingManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};
} // namespace

ManagerContext& GetManagerContext()
{
    return g_ManagerContext;
}

Object* GetGameManagerByIndex(int32_t index)
{
    return g_ManagerContext.managers[index];
}

Object* GetGameManagerByIndex2(int32_t index)
{
    return g_ManagerContext.managers[index];
}

bool IsGameManagerLoaded(int32_t index)
{
    return g_ManagerContext.managers[index] != nullptr;
}

void SetGameManagerByIndex(int32_t index, Object* manager)
{
    g_ManagerContext.managers[index] = manager;
}

const char* GetManagerContextClassName(int32_t index)
{
    return kManagerClassNames[index];
}

void FillManagerContextTypes()
{
    for (const TypeRecord*& type : g_ManagerContext.managerTypes)
        type = nullptr;
    for (int32_t i = 0; i < kManagerContextCount; ++i)
        g_ManagerContext.managerTypes[i] = FindTypeByName(kManagerClassNames[i], 0);
}
