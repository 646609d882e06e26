#pragma once
// The script side of a script component that messages and invocations use:
// the cached lookup of a script method by name, the call of a message method
// with its optional argument, and the call of an invoked method.
#include "Runtime/Mono/ScriptingRuntime.h"

class MonoBehaviour;
struct MonoClass;
struct MonoMethod;

// An instance method of any parameter count on the class or its ancestors;
// cached by class and name until the next assembly load.
MonoMethod* GetScriptMethodByName(MonoClass* klass, const char* name);
// The method on the behaviour's live instance: with the argument when it
// takes one parameter that accepts it, without when it takes none; other
// shapes are reported. A raised exception is logged with the behaviour.
void InvokeMessageMethod(MonoBehaviour& behaviour, MonoMethod* method, ManagedObjectRef argument);
// The parameterless method of that name (static or instance) of the
// behaviour's script class, called on its instance; nothing when absent.
void CallInvokedMethod(MonoBehaviour& behaviour, const char* name);
// The live managed instance of the behaviour, null when none.
ManagedObjectRef ScriptInstanceOf(const MonoBehaviour& behaviour);
// 1 for a scriptable object (the class derives from ScriptableObject), 0 for
// a behaviour, -1 without a script class.
int32_t ScriptKindOf(const MonoBehaviour& behaviour);
