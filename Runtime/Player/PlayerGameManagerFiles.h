#pragma once
// The global managers' files as the persistent store shows them: the file
// access that the manager loading of the object model reads through. The
// player installs it while the store exists.
#include "Runtime/Objects/GameManagerLoading.h"

class StoreGameManagerFileAccess : public GameManagerFileAccess
{
public:
    // Every answer is "nothing" while no store exists.
    InstanceID GetInstanceIDForFileAndLocalID(const char* path, int64_t localID) override;
    // False for an object that is no PreloadData.
    bool GetPreloadAssetInstanceIDs(Object& object, dynamic_array<InstanceID>& out) override;
    void LoadObjects(const dynamic_array<InstanceID>& ids) override;
    bool LoadFileCompletely(const char* path) override;
};

// The process's access; installed by the start-up, removed before the store goes.
void InstallStoreGameManagerFileAccess();
void RemoveStoreGameManagerFileAccess();
