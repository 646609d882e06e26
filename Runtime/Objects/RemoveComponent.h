#pragma once
// The dependency test of component removal: a component that another
// component of its GameObject requires stays, unless a second component of
// exactly its class remains. Main thread only.
class Component;
class EngineString;
struct TypeRecord;

// On refusal writes the reason (when given); on success empties it.
bool CanRemoveComponent(const Component& component, const TypeRecord* replacement, EngineString* error);
bool CanRemoveComponentNoReplacement(const Component& component, EngineString* error);
