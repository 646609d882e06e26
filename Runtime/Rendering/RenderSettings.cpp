#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_RenderSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kRenderSettingsClassID = 104;
} // namespace

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

RenderSettings::~RenderSettings() = default;

const TypeRecord* RenderSettings::GetType() const
{
    return &s_RenderSettingsType;
}

const TypeRecord* RenderSettings::GetClassType()
{
    return &s_RenderSettingsType;
}

void RegisterRenderSettingsClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = LevelGameManager::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<RenderSettings>;
    descriptor.init.className = "RenderSettings";
    descriptor.init.module = "Core";
    descriptor.init.persistentTypeID = kRenderSettingsClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(RenderSettings));
    descriptor.type = &s_RenderSettingsType;
    RegisterType(descriptor);
}
