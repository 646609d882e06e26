#include "Modules/Physics/MeshCollider.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Rendering/MeshFilter.h"

namespace
{
TypeRecord s_MeshColliderType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kMeshColliderClassID = 64;
} // namespace

const TypeRecord* MeshCollider::GetType() const
{
    return &s_MeshColliderType;
}

const TypeRecord* MeshCollider::GetClassType()
{
    return &s_MeshColliderType;
}

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_Convex(false), m_Mesh(0)
{
}

MeshCollider::~MeshCollider() = default;

void MeshCollider::Reset()
{
    Collider::Reset();
    m_Convex = false;
    m_Mesh = 0;
    if (m_GameObject == nullptr)
        return;
    if (const MeshFilter* filter = m_GameObject->QueryComponent<MeshFilter>())
        m_Mesh = filter->GetSharedMesh();
}

void RegisterMeshColliderClass()
{
    RegisterPhysicsClass(s_MeshColliderType, Collider::GetClassType(), &ProduceObjectOfClass<MeshCollider>,
                         "MeshCollider", kMeshColliderClassID, static_cast<int32_t>(sizeof(MeshCollider)));
}
