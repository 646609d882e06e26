#include "Runtime/Mono/ObjectApi/ScriptingObjectApi.h"

#include "Runtime/Mono/ObjectApi/ScriptComponentSearch.h"
#include "Runtime/Mono/ObjectApi/ScriptMessages.h"
#include "Runtime/Mono/ObjectApi/ScriptObjectLifetime.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
ManagedObjectRef FastPath(GameObject* gameObject, ManagedObjectRef type)
{
    return gameObject != nullptr ? GetComponentFastPath(*gameObject, type) : nullptr;
}

ManagedObjectRef ByName(GameObject* gameObject, const char* name)
{
    return gameObject != nullptr ? GetComponentByName(*gameObject, name) : nullptr;
}

// The send options are accepted and not used: a message nobody receives is
// dropped without a report.
void Upwards(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t)
{
    if (gameObject != nullptr)
        SendScriptMessageUpwards(*gameObject, method, value);
}

void Send(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t)
{
    if (gameObject != nullptr)
        SendScriptMessage(*gameObject, method, value);
}

void Broadcast(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t)
{
    if (gameObject != nullptr)
        BroadcastScriptMessage(*gameObject, method, value);
}

void DestroyImmediate(Object* object, bool)
{
    DestroyImmediateFromScript(object);
}
} // namespace

void AddScriptingObjectApiCalls(ScriptingObjectServiceCalls& calls)
{
    calls.findComponents = &RunComponentQuery;
    calls.getComponentFastPath = &FastPath;
    calls.getComponentByName = &ByName;
    calls.sendMessageUpwards = &Upwards;
    calls.sendMessage = &Send;
    calls.broadcastMessage = &Broadcast;
    calls.findObjectsOfType = &FindAllObjectsOfType;
    calls.destroyObject = &DestroyFromScript;
    calls.destroyObjectImmediate = &DestroyImmediate;
    calls.unloadAsset = &UnloadAssetFromScript;
}

void RegisterScriptingObjectApiBindings()
{
    RegisterMonoBehaviourBindings();
}
