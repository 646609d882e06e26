#include "Modules/AI/NavMeshSettings.h"

#include "Modules/AI/AIModule.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_NavMeshSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kNavMeshSettingsClassID = 196;
} // namespace

NavMeshSettings::NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

NavMeshSettings::~NavMeshSettings() = default;

const TypeRecord* NavMeshSettings::GetType() const
{
    return &s_NavMeshSettingsType;
}

const TypeRecord* NavMeshSettings::GetClassType()
{
    return &s_NavMeshSettingsType;
}

void RegisterNavMeshSettingsClass()
{
    RegisterConcreteClass(s_NavMeshSettingsType, "NavMeshSettings", kAIModuleName, kNavMeshSettingsClassID,
                          LevelGameManager::GetClassType(), static_cast<int32_t>(sizeof(NavMeshSettings)),
                          &ProduceObjectOfClass<NavMeshSettings>);
}
