#pragma once
// Naming of the files that hold a scene of a loaded bundle inside its mounted
// archive. Pure text work: the manager decides which bundle and hash apply.
#include "Runtime/Core/EngineString.h"

// The file name of a scene path without its folder and extension:
// "Assets/Levels/Forest.orvix" gives "Forest".
EngineString GetSceneNameFromPath(const EngineString& scenePath);

struct AssetBundleSceneFiles
{
    EngineString sceneFile;
    EngineString sharedAssetsFile;
};

// Files of a scene under "archive:/<mount folder>". With a scene hash the
// scene file is named by the hash and the shared assets by the mount folder;
// without one both are "BuildPlayer-<scene name>". A null hash means none.
AssetBundleSceneFiles MakeAssetBundleSceneFiles(const EngineString& mountFolder, const EngineString& scenePath,
                                                const EngineString* sceneHash);
