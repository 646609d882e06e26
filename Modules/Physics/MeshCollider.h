#pragma once
#include "Modules/Physics/Collider.h"

class MeshCollider : public Collider
{
public:
    MeshCollider(MemoryLabel label, ObjectCreationMode mode);
    ~MeshCollider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // Defaults, and the mesh of the GameObject's MeshFilter when it has one.
    void Reset() override;

    bool GetConvex() const { return m_Convex; }
    // The source mesh's instance ID; 0 = none.
    InstanceID GetSharedMesh() const { return m_Mesh; }

private:
    bool m_Convex;
    InstanceID m_Mesh;
};

void RegisterMeshColliderClass();
