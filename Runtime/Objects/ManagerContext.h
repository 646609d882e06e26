#pragma once
// The current instance of each game-manager kind by fixed index, and the
// class each kind must have.
#include <cstdint>

class Object;
struct TypeRecord;

enum ManagerContextIndex : int32_t
{
    kPlayerSettingsManager = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapperManager = 4,
    kMonoManager = 5,
    kGraphicsSettingsManager = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettingsManager = 10,
    kQualitySettingsManager = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterfaceManager = 14,
    kNavMeshProjectSettingsManager = 15,
    kPhysics2DSettingsManager = 16,
    kClusterInputManager = 17,
    kRuntimeInitializeOnLoadManager = 18,
    kCloudWebServicesManager = 19,
    kAnalyticsManager = 20,
    kConnectSettingsManager = 21,
    kCrashReportManager = 22,
    kPerformanceReportingManager = 23,
    kOcclusionCullingSettingsManager = 24,
    kRenderSettingsManager = 25,
    kLightmapSettingsManager = 26,
    kNavMeshSettingsManager = 27,
    kManagerContextCount = 28,
};

struct ManagerContext
{
    Object* managers[kManagerContextCount];
    const TypeRecord* managerTypes[kManagerContextCount];
};

// Indexes are not checked: callers pass one of the constants.
ManagerContext& GetManagerContext();
Object* GetGameManagerByIndex(int32_t index);
Object* GetGameManagerByIndex2(int32_t index);
bool IsGameManagerLoaded(int32_t index);
void SetGameManagerByIndex(int32_t index, Object* manager);
void FillManagerContextTypes();
// The class name each slot is filled with.
const char* GetManagerContextClassName(int32_t index);

// The scripting manager is the game manager of slot 5; the destroy path
// detaches managed wrappers only while it exists.
inline Object* MonoManagerInstanceOrNull()
{
    return GetGameManagerByIndex(kMonoManager);
}
