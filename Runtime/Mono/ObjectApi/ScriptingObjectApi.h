#pragma once
// Puts this folder's answers into the class bindings' services; the scripting
// domain's start-up does it once the runtime is loaded.
struct ScriptingObjectServiceCalls;
void AddScriptingObjectApiCalls(ScriptingObjectServiceCalls& calls);
// The MonoBehaviour invoke calls, registered with the domain's other bindings.
void RegisterScriptingObjectApiBindings();
