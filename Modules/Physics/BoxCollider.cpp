#include "Modules/Physics/BoxCollider.h"

namespace
{
TypeRecord s_BoxColliderType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kBoxColliderClassID = 65;
} // namespace

const TypeRecord* BoxCollider::GetType() const
{
    return &s_BoxColliderType;
}

const TypeRecord* BoxCollider::GetClassType()
{
    return &s_BoxColliderType;
}

BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1)
{
}

BoxCollider::~BoxCollider() = default;

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void RegisterBoxColliderClass()
{
    RegisterPhysicsClass(s_BoxColliderType, Collider::GetClassType(), &ProduceObjectOfClass<BoxCollider>, "BoxCollider",
                         kBoxColliderClassID, static_cast<int32_t>(sizeof(BoxCollider)));
}
