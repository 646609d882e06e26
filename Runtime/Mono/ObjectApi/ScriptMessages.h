#pragma once
// Messages that scripts send to each other by method name, and the delayed
// calls of a behaviour's own methods by name. Every script component on the
// game object that has an instance method of that name receives a message,
// enabled or not; "Upwards" goes on through the ancestors, "Broadcast"
// through the subtree. Main thread only.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"

class GameObject;
class MonoBehaviour;

// True when at least one behaviour received the message.
bool SendScriptMessage(GameObject& gameObject, const char* name, ManagedObjectRef argument);
bool SendScriptMessage(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument);
// Inactive ancestors are passed over; the walk stops when a receiver
// destroys the object it is on.
bool SendScriptMessageUpwards(GameObject& gameObject, const char* name, ManagedObjectRef argument);
bool SendScriptMessageUpwards(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument);
// Depth first, parent before children; children are taken before any of
// them receives, so a child added meanwhile gets nothing.
bool BroadcastScriptMessage(GameObject& gameObject, const char* name, ManagedObjectRef argument);
bool BroadcastScriptMessage(GameObject& gameObject, const EngineString& name, ManagedObjectRef argument);

// A repeat rate that is neither 0 nor above 0.00001 raises the engine's
// managed exception; any delay is accepted.
void InvokeScriptMethod(MonoBehaviour* behaviour, ManagedStringRef name, float delay, float repeatRate);
void CancelInvoke(MonoBehaviour* behaviour, ManagedStringRef name);
void CancelAllInvokes(MonoBehaviour* behaviour);
bool IsInvoking(MonoBehaviour* behaviour, ManagedStringRef name);
bool IsInvokingAny(MonoBehaviour* behaviour);

// The fifteen internal calls of OrvixEngine.MonoBehaviour (invocations,
// coroutines, the GUI-layout flag, the script class name), in their fixed
// order, and the finalizer call of OrvixEngine.Coroutine.
void RegisterMonoBehaviourBindings();
