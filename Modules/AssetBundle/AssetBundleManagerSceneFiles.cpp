#include "Modules/AssetBundle/AssetBundleManagerSceneFiles.h"

#include "Runtime/Core/PathUtilities.h"

EngineString GetSceneNameFromPath(const EngineString& scenePath)
{
    return RemovePathExtension(GetLastPathComponentByLength(scenePath));
}

AssetBundleSceneFiles MakeAssetBundleSceneFiles(const EngineString& mountFolder, const EngineString& scenePath,
                                                const EngineString* sceneHash)
{
    const EngineString folder = JoinPath(EngineString("archive:/"), mountFolder);
    EngineString sceneName(kMemString);
    EngineString sharedName(kMemString);
    if (sceneHash != nullptr)
    {
        sceneName = *sceneHash;
        // The mount folder carries a trailing '/'; the shared file is named
        // after the folder itself.
        if (!mountFolder.empty())
            sharedName.Assign(mountFolder.c_str(), mountFolder.size() - 1);
    }
    else
    {
        sceneName = "BuildPlayer-";
        sceneName.append(GetSceneNameFromPath(scenePath));
        sharedName = sceneName;
    }

    AssetBundleSceneFiles files;
    files.sceneFile = JoinPath(folder, sceneName);
    files.sharedAssetsFile = JoinPath(folder, sharedName);
    files.sharedAssetsFile.append(".sharedAssets");
    return files;
}
