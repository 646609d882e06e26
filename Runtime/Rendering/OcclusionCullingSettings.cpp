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
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = LevelGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<OcclusionCullingSettings>;
    descriptor.init.className = "OcclusionCullingSettings";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kOcclusionCullingSettingsClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(OcclusionCullingSettings));
    descriptor.type = &s_OcclusionCullingSettingsType;
    RegisterType(descriptor);
}
