#pragma once
#include "Modules/Physics/Collider.h"
#include "Runtime/Math/Vector3f.h"

class BoxCollider : public Collider
{
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
    ~BoxCollider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

void RegisterBoxColliderClass();
