#pragma once
// The dependency test of component removal: a component that another
// component of its GameObject requires stays, unless a second component of
// exactly its class remains. Main thread only.
class Component;
class Object;
class EngineString;
struct TypeRecord;

// On refusal writes the reason (when given); on success empties it.
bool CanRemoveComponent(const Component& component, const TypeRecord* replacement, EngineString* error);
bool CanRemoveComponentNoReplacement(const Component& component, EngineString* error);

// Scripts may not destroy an object whose hide flags forbid it (value 64);
// logs why and yields false. True for null.
bool CheckDestroyAllowed(const Object* object);
