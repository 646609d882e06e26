#pragma once
// The collider of a terrain. Its heightfield shape is built over the
// physics kit's heightfield layer, which this player does not carry yet:
// until then no terrain collider holds a shape.
#include "Modules/Physics/Collider.h"

class TerrainCollider : public Collider
{
public:
    TerrainCollider(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    bool HasPhysicsShape() const { return m_HasShape; }

private:
    bool m_HasShape;
};

// Class ID 154, in the terrain-physics module, with its factory.
void RegisterTerrainColliderClass();
