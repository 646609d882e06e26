#include "Modules/Physics/PhysicsInterface.h"

#include <new>

#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/PhysicsModuleInterface.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
class PhysicsInterface final : public PhysicsModuleInterface
{
public:
    void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override { collider.SetHeight(height); }
};
} // namespace

void CreatePhysicsInterface()
{
    if (GetPhysicsInterface() != nullptr)
        return;
    SetPhysicsInterface(new (kMemPhysics, 16, __FILE__, __LINE__) PhysicsInterface);
}

void DestroyPhysicsInterface()
{
    PhysicsModuleInterface* moduleInterface = GetPhysicsInterface();
    if (moduleInterface == nullptr)
        return;
    SetPhysicsInterface(nullptr);
    moduleInterface->~PhysicsModuleInterface();
    FreeMemory(moduleInterface, kMemPhysics);
}
