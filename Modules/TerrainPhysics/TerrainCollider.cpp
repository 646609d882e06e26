#include "Modules/TerrainPhysics/TerrainCollider.h"

#include "Modules/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_TerrainColliderType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kTerrainColliderClassID = 154;
} // namespace

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode), m_HasShape(false)
{
}

TerrainCollider::~TerrainCollider() = default;

const TypeRecord* TerrainCollider::GetType() const
{
    return &s_TerrainColliderType;
}

const TypeRecord* TerrainCollider::GetClassType()
{
    return &s_TerrainColliderType;
}

void RegisterTerrainColliderClass()
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = Collider::GetClassType();
    descriptor.init.factory = &ProduceObjectOfClass<TerrainCollider>;
    descriptor.init.className = "TerrainCollider";
    descriptor.init.module = kTerrainPhysicsModuleName;
    descriptor.init.persistentTypeID = kTerrainColliderClassID;
    descriptor.init.size = static_cast<int32_t>(sizeof(TerrainCollider));
    descriptor.type = &s_TerrainColliderType;
    RegisterType(descriptor);
}
