#pragma once
// Component queries by managed type: one or all, on the game object alone,
// in its children or in its parents. The requested class is matched as an
// engine wrapper class (by type index range, without the runtime), as an
// interface (behaviours and engine components whose class implements it) or
// as a script class (behaviours of it or derived from it). Main thread only.
#include <cstdint>

#include "Runtime/Mono/ScriptingObjectServices.h"

class Component;
class GameObject;
struct MonoClass;
struct ScriptingArray;
template<typename T> class dynamic_array;

// A null type raises ArgumentException. Single: the first match's wrapper or
// null; all: a new array, or null with the given list filled.
ManagedObjectRef RunComponentQuery(const ComponentSearchRequest& query);
ManagedObjectRef GetComponentFastPath(GameObject& gameObject, ManagedObjectRef type);
// An engine component class name, or a script's class name (namespace and
// class); null when nothing matches.
ManagedObjectRef GetComponentByName(GameObject& gameObject, const char* name);
ScriptingArray* NewManagedArrayFromObjects(const ManagedObjectRef* objects, int32_t count, MonoClass* elementClass);
