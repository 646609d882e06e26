#pragma once
// The 3D physics module's service interface, installed in the module slot
// (GetPhysicsInterface) while the module runs; code outside the module does
// without physics while the slot is null. Header only.
class CapsuleCollider;

class PhysicsModuleInterface
{
public:
    virtual ~PhysicsModuleInterface() = default;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) = 0;
};
