#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Light.h"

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

Light* RenderSettings::GetSun() const
{
    if (m_Sun == 0)
        return nullptr;
    Object* object = InstanceIDToObject(m_Sun, false);
    return object != nullptr && object->IsDerivedFrom(Light::GetClassType()) ? static_cast<Light*>(object) : nullptr;
}

void RenderSettings::SetSun(Light* sun)
{
    m_Sun = sun != nullptr ? sun->GetInstanceID() : 0;
}

RenderSettings* GetRenderSettings()
{
    Object* manager = GetManagerContext().managers[kRenderSettingsManager];
    return manager != nullptr && manager->IsDerivedFrom(RenderSettings::GetClassType())
               ? static_cast<RenderSettings*>(manager)
               : nullptr;
}

void RegisterRenderSettingsClass()
{
    RegisterConcreteClass(s_RenderSettingsType, "RenderSettings", "Core", kRenderSettingsClassID,
                          LevelGameManager::GetClassType(), static_cast<int32_t>(sizeof(RenderSettings)),
                          &ProduceObjectOfClass<RenderSettings>);
}
