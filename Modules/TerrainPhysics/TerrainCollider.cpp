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
    RegisterConcreteClass(s_TerrainColliderType, "TerrainCollider", kTerrainPhysicsModuleName, kTerrainColliderClassID,
                          Collider::GetClassType(), static_cast<int32_t>(sizeof(TerrainCollider)),
                          &ProduceObjectOfClass<TerrainCollider>);
}
