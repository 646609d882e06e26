#pragma once
// Unloading asset bundles: out of the manager, optionally every object
// loaded from the bundle's files destroyed, their files closed in the
// persistent store, the archive unmounted and released, and the bundle's
// data file given back. Main thread.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

class AssetBundle;
struct LoadedAssetBundle;

void UnloadAssetBundle(AssetBundle* bundle, bool unloadLoadedObjects, bool forgetInstanceIDs);
// Every registered bundle in the manager's order, forgetting instance IDs.
void UnloadAllAssetBundles(bool unloadLoadedObjects);
void GetAllLoadedAssetBundles(dynamic_array<LoadedAssetBundle>& out);
// Every loaded object of the serialized file at path; run-time components
// on its GameObjects go first.
void DestroyObjectsOfFile(const EngineString& path);

// Gives back a bundle's data file or folder: a download-cache entry is
// released from use; a file the engine made for the bundle under its
// temporary or cache folders is deleted without following links. Anything
// else is refused (false, with an error naming the path) and left alone.
// The hold on the in-memory file system is given back exactly when the copy
// was recorded as holding it.
bool DisposeAssetBundleDataPath(const EngineString& path, bool isCached, bool holdsMemoryFileSystem = false);

// The download cache installs how a cached version folder stops being in use.
using AssetBundleCachedVersionRelease = void (*)(const EngineString& versionFolder);
void SetAssetBundleCachedVersionRelease(AssetBundleCachedVersionRelease release);
// The texture upload manager installs how it closes the files it reads
// from; it refuses (and says so) while an upload from the file is pending.
using AssetBundleUploadFileClose = void (*)(const EngineString& path);
void SetAssetBundleUploadFileClose(AssetBundleUploadFileClose close);
