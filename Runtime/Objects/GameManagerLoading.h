#pragma once
// Loading the global managers from the player's data files at start-up. The
// files are read by the persistent store and the preload list belongs to
// scene loading, both above this library: they install the file access.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Objects/ObjectTypes.h"

class Object;
template<typename T> class dynamic_array;

class GameManagerFileAccess
{
public:
    virtual ~GameManagerFileAccess() = default;
    // The instance ID of the object with the local identifier in the file; 0 for none.
    virtual InstanceID GetInstanceIDForFileAndLocalID(const char* path, int64_t localID) = 0;
    // False when the object is no preload list; otherwise fills its asset IDs.
    virtual bool GetPreloadAssetInstanceIDs(Object& object, dynamic_array<InstanceID>& out) = 0;
    virtual void LoadObjects(const dynamic_array<InstanceID>& ids) = 0;
    // True on failure, as the store answers.
    virtual bool LoadFileCompletely(const char* path) = 0;
};

// Null: no file access, so no manager can be found.
void SetGameManagerFileAccess(GameManagerFileAccess* access);
GameManagerFileAccess* GetGameManagerFileAccess();

// The managers needed before graphics start, in slot order 0, 1, 10, 6, 11,
// 18, skipping slots that have no class; the empty text on success, else
// what went wrong.
EngineString LoadStartupGameManagers(const char* managersPath);
// Every global slot whose bit is set in the mask, then the manager assets
// through their preload list.
EngineString LoadGlobalGameManagers(const char* managersPath, const char* assetsPath, uint32_t slotMask);
