#pragma once
#include "Modules/Physics/Collider.h"
#include "Runtime/Math/Vector3f.h"

class SphereCollider : public Collider
{
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);
    ~SphereCollider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void Reset() override;

    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    float m_Radius;
    Vector3f m_Center;
};

void RegisterSphereColliderClass();
