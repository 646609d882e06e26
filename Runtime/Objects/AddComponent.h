#pragma once
// Adding components at run time in two phases: a plan that checks every rule
// (engine requirements and conflicts, and a script's own attributes) and
// orders the missing requirements before the requested class, then the
// creation of each planned component. Refusals are written into the caller's
// error text (when one is given); nothing is created when the plan fails.
// Main thread only.
#include <cstdarg>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/ScriptingRuntime.h"

class Component;
class EngineString;
class GameObject;
class MonoScript;
struct ScriptingClass;
struct TypeRecord;

struct ComponentToAdd
{
    const TypeRecord* type;
    // The script class of a script component; null for engine classes.
    ScriptingClass* scriptClass;
};

using ComponentAddList = dynamic_array<ComponentToAdd>;

// Returns the component created last (the requested one).
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                        EngineString* error);
bool FindComponentsToAdd(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                         ComponentAddList& addList, ComponentAddList& pending, EngineString* error);
bool CanAddComponent(const GameObject& gameObject, const TypeRecord* type);
Component* FindConflictingComponent(const GameObject& gameObject, const TypeRecord* type);
bool CanAutoAddRequiredComponent(const GameObject& gameObject, const TypeRecord* requiredType, EngineString* error);
bool WouldAddingAddTransform(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass);

// One component, no requirement checks. A script component gets its script
// (by the asset when given, else by the class); null when the script's own
// code destroyed it meanwhile.
Component* CreateAndAttachComponent(GameObject& gameObject, const TypeRecord* type, ScriptingClass* scriptClass,
                                    MonoScript* script, EngineString* error);
Component* CreateAndAttachComponentWithScript(GameObject& gameObject, const TypeRecord* type, MonoScript* script,
                                              EngineString* error);
Component* CreateAndAttachComponentWithClass(GameObject& gameObject, const TypeRecord* type,
                                             ScriptingClass* scriptClass, EngineString* error);
// Created, Reset, appended, Reset again, adjusted and awakened; no checks.
Component* AttachNewComponentUnchecked(GameObject& gameObject, const TypeRecord* type);
// The new transform takes the place of the GameObject's Transform.
Component* ReplaceTransformWithNew(GameObject& gameObject, const TypeRecord* transformType);

// A component that belongs to no GameObject; null when it cannot be made or
// a script component did not survive its script's assignment.
Component* CreateFreeComponent(const TypeRecord* type, MonoScript* script, EngineString* error);

// An engine class ("OrvixEngine." prefix optional) or a script class,
// namespace-qualified.
Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error);
// The names end with a null; each failure is logged as an error.
void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...);
void AddComponentsByNamesV(GameObject& gameObject, const char* firstName, va_list names);

// A new active GameObject named as given with the named components (the
// list ends with a null).
GameObject* CreateGameObject(const char* name, const char* firstComponent, ...);
GameObject* CreateGameObjectV(const char* name, const char* firstComponent, va_list components);
// Activated only when asked; the hide flags are set before Reset.
GameObject* CreateGameObjectWithComponents(const char* name, bool activate, uint32_t hideFlags,
                                           const char* firstComponent, ...);

// The scripting entries. A null name gives "New Game Object", with a Transform.
GameObject* CreateGameObjectFromScript(const char* name);
// The refusal text, if any, is logged with the GameObject's instance ID;
// the component's managed wrapper or null.
ManagedObjectRef AddComponentByNameFromScript(GameObject& gameObject, const char* className);
// systemType is a managed System.Type object.
ManagedObjectRef AddComponentByTypeFromScript(GameObject& gameObject, ManagedObjectRef systemType);
