#pragma once
// Class queries over managed objects and types: the class of a managed
// object, the class a System.Type object stands for, the managed class bound
// to an engine class, and the subclass test. The runtime loader installs the
// runtime's entry points; until then every query answers null or false.
#include "Runtime/Mono/ScriptingRuntime.h"

struct ScriptingClass;
struct TypeRecord;

struct ManagedClassQueryCalls
{
    ScriptingClass* (*classOfObject)(ManagedObjectRef object);
    // The class of a managed System.Type object.
    ScriptingClass* (*classFromType)(ManagedObjectRef typeObject);
    // The managed class that scripts see for an engine class; null when the
    // class has no managed counterpart.
    ScriptingClass* (*classOfEngineType)(const TypeRecord* type);
    bool (*isSubclassOf)(ScriptingClass* klass, ScriptingClass* base);
};

// Installs the runtime's calls (null: none) and gives the previous set.
const ManagedClassQueryCalls* SetManagedClassQueryCalls(const ManagedClassQueryCalls* calls);

// Null for a null object.
ScriptingClass* GetManagedObjectClass(ManagedObjectRef object);
// Null for a null type.
ScriptingClass* ManagedClassFromType(ManagedObjectRef typeObject);
ScriptingClass* GetManagedClassOfEngineType(const TypeRecord* type);
// The class is the base or derives from it; false when either is null.
bool IsManagedSubclassOf(ScriptingClass* klass, ScriptingClass* base);

struct MonoClass;
struct MonoMethod;

enum ManagedMethodSearchOptions : int32_t
{
    kManagedMethodAny = 0,
    kManagedMethodInstanceOnly = 1,
    kManagedMethodStaticOnly = 2,
    kManagedMethodWithoutParameters = 4,
    kManagedMethodThisClassOnly = 8,
};

// The first method of that name in the class (then its ancestors, unless
// option 8) with that parameter count (-1: any) that the options allow;
// generic method definitions are passed over. Needs the runtime.
MonoMethod* QueryManagedMethod(MonoClass* klass, const char* name, int32_t parameterCount, int32_t options);
inline MonoMethod* QueryManagedMethodByCount(MonoClass* klass, const char* name, int32_t parameterCount)
{
    return QueryManagedMethod(klass, name, parameterCount, kManagedMethodAny);
}
