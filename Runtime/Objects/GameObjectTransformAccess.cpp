#include "Runtime/Objects/GameObjectTransformAccess.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

const TypeRecord* GetTransformClassTypeForGameObjects()
{
    return Transform::GetClassType();
}

Component* GetTransformOfGameObject(const GameObject& gameObject)
{
    return gameObject.QueryComponentByType(Transform::GetClassType());
}

Component* GetParentTransform(Component& transform)
{
    return static_cast<Transform&>(transform).GetParent();
}

int GetChildTransformCount(Component& transform)
{
    return static_cast<int>(static_cast<Transform&>(transform).GetChildrenCount());
}

Component* GetChildTransform(Component& transform, int index)
{
    Transform& parent = static_cast<Transform&>(transform);
    if (index < 0 || static_cast<size_t>(index) >= parent.GetChildrenCount())
        return nullptr;
    return &parent.GetChild(static_cast<size_t>(index));
}
