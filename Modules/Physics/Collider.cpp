#include "Modules/Physics/Collider.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/PhysicsMessages.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/SphereCollider.h"

namespace
{
constexpr int32_t kColliderClassID = 56;
} // namespace

Collider::Collider(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_Material(0), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider() = default;

// The record is the one the trigger messages name as their parameter type.
const TypeRecord* Collider::GetType() const
{
    return &g_ColliderTypeRecord;
}

const TypeRecord* Collider::GetClassType()
{
    return &g_ColliderTypeRecord;
}

void RegisterPhysicsClass(TypeRecord& record, const TypeRecord* base, ObjectFactory factory, const char* name,
                          int32_t persistentTypeID, int32_t size)
{
    TypeRegistrationDescriptor descriptor = {};
    descriptor.init = TypeRecord ORVIX_UNREGISTERED_TYPE_RECORD;
    descriptor.init.base = base;
    descriptor.init.factory = factory;
    descriptor.init.className = name;
    descriptor.init.module = kPhysicsModuleName;
    descriptor.init.persistentTypeID = persistentTypeID;
    descriptor.init.size = size;
    descriptor.init.isAbstract = factory == nullptr ? 1 : 0;
    descriptor.type = &record;
    RegisterType(descriptor);
}

void RegisterColliderClasses()
{
    RegisterPhysicsClass(g_ColliderTypeRecord, Component::GetClassType(), nullptr, "Collider", kColliderClassID,
                         static_cast<int32_t>(sizeof(Collider)));
    RegisterBoxColliderClass();
    RegisterSphereColliderClass();
    RegisterCapsuleColliderClass();
    RegisterMeshColliderClass();
}
