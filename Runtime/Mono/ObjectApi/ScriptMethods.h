#pragma once
// The script side of a script component that messages and invocations use:
// the call of a message method with its optional argument, and the call of an
// invoked method.
#include "Runtime/Mono/ScriptingRuntime.h"

class MonoBehaviour;
struct MonoClass;
struct MonoMethod;

// The method on the behaviour's live instance: with the argument when it
// takes one parameter that accepts it, without when it takes none; other
// shapes are reported. A raised exception is logged with the behaviour.
void InvokeMessageMethod(MonoBehaviour& behaviour, MonoMethod* method, ManagedObjectRef argument);
// The parameterless method of that name (static or instance) of the
// behaviour's script class, called on its instance; nothing when absent.
void CallInvokedMethod(MonoBehaviour& behaviour, const char* name);
