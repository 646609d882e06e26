#pragma once
// Scriptable objects are script components without a game object, whose
// script class derives from the engine's managed "ScriptableObject". Script
// makes them by type, by class name, or by running the constructor itself,
// which works but is warned about.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"

struct MonoClass;
struct TypeRecord;

// The engine module's managed base classes of scripts; the manager sets them
// after each assembly load.
struct ScriptBaseClasses
{
    MonoClass* object = nullptr;
    MonoClass* monoBehaviour = nullptr;
    MonoClass* scriptableObject = nullptr;
};
void SetScriptBaseClasses(const ScriptBaseClasses& classes);
const ScriptBaseClasses& GetScriptBaseClasses();

// A script of the manager's script list: its kind (1 derives from
// "ScriptableObject", 0 a behaviour) and its class (null when it did not
// compile).
struct ManagedScriptRecord
{
    int32_t kind = -1;
    MonoClass* klass = nullptr;
};
// Finds a script by namespace and class name; installed by the manager.
using ManagedScriptFinder = bool (*)(const char* nameSpace, const char* className, ManagedScriptRecord& script);
void SetManagedScriptFinder(ManagedScriptFinder finder);
// The name is cut at its last "." into namespace and class.
bool FindMonoScriptByClassName(const char* name, ManagedScriptRecord& script);

// Null when the type object has no class.
ManagedObjectRef CreateScriptableObjectFromType(ManagedObjectRef typeObject, bool resetAndAwake);
// Null after logging why.
ManagedObjectRef CreateScriptableObjectByName(const EngineString& name);
// For a constructor run from script: a native object when it has none.
void CreateScriptableObjectForConstructor(ManagedObjectRef instance);

// MonoBehaviour for script classes, the engine class of the same name for
// wrapper classes; null outside the engine's managed "Object".
const TypeRecord* EngineTypeForManagedClass(MonoClass* klass);

// "OrvixEngine.ScriptableObject::CreateInstanceFromType", "::CreateInstance",
// "::Internal_CreateScriptableObject" and "::INTERNAL_CALL_SetDirty".
void RegisterScriptableObjectBindings();
