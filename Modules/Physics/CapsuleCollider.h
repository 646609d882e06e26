#pragma once
#include <cstdint>

#include "Modules/Physics/Collider.h"
#include "Runtime/Math/Vector3f.h"

class CapsuleCollider : public Collider
{
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void Reset() override;

    float GetRadius() const { return m_Radius; }
    // Total height, caps included, before scaling.
    float GetHeight() const { return m_Height; }
    // Stores the height when it differs (a NaN always does); the shape is
    // rebuilt from it once colliders have shapes.
    void SetHeight(float height);
    // 0 = X, 1 = Y, 2 = Z.
    int32_t GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }

private:
    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};

void RegisterCapsuleColliderClass();
