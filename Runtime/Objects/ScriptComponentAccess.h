#pragma once
// The object model's view of script components: whether a component is one
// (its class is MonoBehaviour, registered by the script layer above) and the
// managed class that stands for any component, for the rules that compare
// script classes with engine classes.
class Component;
class Object;
struct ScriptingClass;
struct TypeRecord;

// Null until the script component class is registered.
const TypeRecord* GetMonoBehaviourType();
bool IsScriptComponentType(const TypeRecord* type);
bool IsScriptComponent(const Object& object);
// A script component's script class, else the managed class of its engine class.
ScriptingClass* GetComponentManagedClass(const Component& component);
