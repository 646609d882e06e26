#pragma once
// The abstract base of every 3D collider: the flags and the physic material
// that all colliders share. The shape, its actor and the reactions to the
// GameObject's changes come with the physics subsystem's own work.
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/TypeRegistry.h"

class Collider : public Component
{
public:
    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    bool SupportsEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }

    bool GetIsTrigger() const { return m_IsTrigger; }
    // The physic material's instance ID; 0 means the default material.
    InstanceID GetMaterial() const { return m_Material; }

protected:
    InstanceID m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
};

// Collider and the concrete colliders with the type registry.
void RegisterColliderClasses();
// One physics class's registration in module "Physics"; no factory makes it abstract.
void RegisterPhysicsClass(TypeRecord& record, const TypeRecord* base, ObjectFactory factory, const char* name,
                          int32_t persistentTypeID, int32_t size);
