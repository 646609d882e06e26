#pragma once
// Adding components at run time in two phases: a plan that checks every rule
// and orders the missing requirements before the requested class, then the
// creation of each planned component. Refusals are written into the caller's
// error text (when one is given); nothing is created when the plan fails.
// Main thread only.
#include "Runtime/Core/DynamicArray.h"

class Component;
class EngineString;
class GameObject;
struct TypeRecord;

struct ComponentToAdd
{
    const TypeRecord* type;
    // The script class of a script component; null for engine classes.
    const void* scriptClass;
};

using ComponentAddList = dynamic_array<ComponentToAdd>;

Component* AddComponent(GameObject& gameObject, const TypeRecord* type, EngineString* error);
bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ComponentAddList& addList,
                         ComponentAddList& pending, EngineString* error);
bool CanAddComponent(const GameObject& gameObject, const TypeRecord* type);
Component* FindConflictingComponent(const GameObject& gameObject, const TypeRecord* type);
bool CanAutoAddRequiredComponent(const GameObject& gameObject, const TypeRecord* requiredType, EngineString* error);
bool WouldAddingAddTransform(GameObject& gameObject, const TypeRecord* type);
// One component, no requirement checks.
Component* CreateAndAttachComponent(GameObject& gameObject, const TypeRecord* type, EngineString* error);
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error);
