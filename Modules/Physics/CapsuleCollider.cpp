#include "Modules/Physics/CapsuleCollider.h"

namespace
{
TypeRecord s_CapsuleColliderType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kCapsuleColliderClassID = 136;
} // namespace

const TypeRecord* CapsuleCollider::GetType() const
{
    return &s_CapsuleColliderType;
}

const TypeRecord* CapsuleCollider::GetClassType()
{
    return &s_CapsuleColliderType;
}

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0, 0, 0)
{
}

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::SetHeight(float height)
{
    // A NaN on either side compares unequal, so it always counts as a change.
    if (height != m_Height)
        m_Height = height;
}

void RegisterCapsuleColliderClass()
{
    RegisterPhysicsClass(s_CapsuleColliderType, Collider::GetClassType(), &ProduceObjectOfClass<CapsuleCollider>,
                         "CapsuleCollider", kCapsuleColliderClassID, static_cast<int32_t>(sizeof(CapsuleCollider)));
}
