#pragma once
// Unloading the current scene's objects before a new scene is integrated,
// and refreshing the engine's global state once the new scene is awake.
// Objects kept across the load carry hide flag 0x4 while it runs. Main
// thread only.
#include "Runtime/Objects/ObjectTypes.h"

template<typename T> class dynamic_array;

// Appends the IDs of every GameObject that is neither persistent nor marked
// with hide flag 0x4.
void CollectUnloadableGameObjectIDs(dynamic_array<InstanceID>& out);
// Roots first, then whatever of the list is left (children of kept
// parents), then the list of callbacks that follows the destruction.
void DestroyGameObjectsByInstanceID(const dynamic_array<InstanceID>& ids);
// The timed unload: logs "UnloadTime: %f ms\n".
void UnloadSceneObjects();
// The same destruction without the device wait and the message.
void UnloadSceneObjectsUntimed();
void RefreshAfterSceneLoad();
