#pragma once
// What a script request to end an object's life, or to list objects of a
// managed type, means: which objects are refused with which message, what
// happens at once and what later. Main thread only.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

class Object;
struct ScriptingArray;

// Behaviours stop at once for a delay of 0 or less; the object itself always
// goes later, through the delayed-call manager.
void DestroyFromScript(int32_t instanceID, float delay);
void DestroyImmediateFromScript(Object* object);
// Only assets loaded from a file; the same ID loads them again on next use.
void UnloadAssetFromScript(Object* object);

enum FindObjectsMode : int32_t
{
    kFindIncludingAssets = 0,
    kFindSceneObjects = 1,
    kFindEverything = 2,
};
// A new array of the type's class, in instance-ID order; null after logging.
ScriptingArray* FindAllObjectsOfType(ManagedObjectRef type, int32_t mode);
