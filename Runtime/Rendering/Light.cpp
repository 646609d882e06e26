#include "Runtime/Rendering/Light.h"

#include "Runtime/Objects/ComponentQueries.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_LightType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kLightClassID = 108;
} // namespace

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Light::~Light() = default;

const TypeRecord* Light::GetType() const
{
    return &s_LightType;
}

const TypeRecord* Light::GetClassType()
{
    return &s_LightType;
}

Transform* Light::GetTransform() const
{
    return GetTransformOfObject(const_cast<Light*>(this));
}

void RegisterLightClass()
{
    RegisterConcreteClass(s_LightType, "Light", "Core", kLightClassID, Behaviour::GetClassType(),
                          static_cast<int32_t>(sizeof(Light)), &ProduceObjectOfClass<Light>);
}
