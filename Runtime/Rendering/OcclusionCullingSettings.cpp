#include "Runtime/Rendering/OcclusionCullingSettings.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_OcclusionCullingSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kOcclusionCullingSettingsClassID = 29;
} // namespace

OcclusionCullingSettings::OcclusionCullingSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

OcclusionCullingSettings::~OcclusionCullingSettings() = default;

const TypeRecord* OcclusionCullingSettings::GetType() const
{
    return &s_OcclusionCullingSettingsType;
}

const TypeRecord* OcclusionCullingSettings::GetClassType()
{
    return &s_OcclusionCullingSettingsType;
}

void RegisterOcclusionCullingSettingsClass()
{
    RegisterConcreteClass(s_OcclusionCullingSettingsType, "OcclusionCullingSettings", "Core",
                          kOcclusionCullingSettingsClassID, LevelGameManager::GetClassType(),
                          static_cast<int32_t>(sizeof(OcclusionCullingSettings)),
                          &ProduceObjectOfClass<OcclusionCullingSettings>);
}
