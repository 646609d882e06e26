#include "Runtime/Objects/GameObjectTransformAccess.h"

#include "Runtime/Objects/GameObject.h"

const TypeRecord* GetTransformClassTypeForGameObjects()
{
    return nullptr;
}

Component* GetTransformOfGameObject(const GameObject& gameObject)
{
    const TypeRecord* type = GetTransformClassTypeForGameObjects();
    return type != nullptr ? gameObject.QueryComponentByType(type) : nullptr;
}

Component* GetParentTransform(Component&)
{
    return nullptr;
}

int GetChildTransformCount(Component&)
{
    return 0;
}

Component* GetChildTransform(Component&, int)
{
    return nullptr;
}
