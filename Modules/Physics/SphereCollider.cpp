#include "Modules/Physics/SphereCollider.h"

namespace
{
TypeRecord s_SphereColliderType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kSphereColliderClassID = 135;
} // namespace

const TypeRecord* SphereCollider::GetType() const
{
    return &s_SphereColliderType;
}

const TypeRecord* SphereCollider::GetClassType()
{
    return &s_SphereColliderType;
}

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

SphereCollider::~SphereCollider() = default;

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void RegisterSphereColliderClass()
{
    RegisterPhysicsClass(s_SphereColliderType, Collider::GetClassType(), &ProduceObjectOfClass<SphereCollider>,
                         "SphereCollider", kSphereColliderClassID, static_cast<int32_t>(sizeof(SphereCollider)));
}
