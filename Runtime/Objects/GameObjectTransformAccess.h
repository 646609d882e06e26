#pragma once
// The few Transform operations the GameObject code needs, kept in one place
// so that the GameObject sources do not depend on the Transform's layout.
class Component;
class GameObject;
struct TypeRecord;

// Null while no Transform class is registered.
const TypeRecord* GetTransformClassTypeForGameObjects();
Component* GetTransformOfGameObject(const GameObject& gameObject);
Component* GetParentTransform(Component& transform);
int GetChildTransformCount(Component& transform);
Component* GetChildTransform(Component& transform, int index);
