// The scene registry's requests that turn into operations of the loading
// queue: loads by build index or name, loads of given files, and the
// asynchronous unload.
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/ObjectRegistry.h"

namespace
{
void LogLoadError(const EngineString& name, int32_t buildIndex)
{
    EngineString message(kMemString);
    if (buildIndex >= 0)
        message = PrintfToString("Scene with build index: %d couldn't be loaded because it has not been added to the "
                                 "build settings.\nTo add a scene to the build settings use the menu File->Build "
                                 "Settings...",
                                 buildIndex);
    else if (!name.empty())
        message = PrintfToString("Scene '%s' couldn't be loaded because it has not been added to the build settings "
                                 "or the AssetBundle has not been loaded.\nTo add a scene to the build settings use "
                                 "the menu File->Build Settings...",
                                 name.c_str());
    else
        message = PrintfToString("Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                                 buildIndex);
    LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
}
} // namespace

SceneLoadOperation* SceneRegistry::LoadBuildScene(const EngineString& name, int32_t buildIndex, int32_t mode,
                                                  bool mustCompleteNextFrame)
{
    SceneFileInfo info;
    if (!GetSceneFileInfo(name, buildIndex, info))
    {
        LogLoadError(name, buildIndex);
        return nullptr;
    }
    SceneRecord* record = nullptr;
    return LoadSceneFromFiles(info.scenePath, info.levelFile, info.sharedAssetsFile, GUID(), info.buildIndex, mode,
                              mustCompleteNextFrame, &record);
}

SceneLoadOperation* SceneRegistry::LoadSceneFromFiles(const EngineString& path, const EngineString& levelFile,
                                                      const EngineString& sharedAssetsFile, const GUID& guid,
                                                      int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame,
                                                      SceneRecord** record)
{
    SceneRecord* scene =
        SceneRecord::Create(kMemSceneLoad, AllocateInstanceID(), path, sharedAssetsFile, guid, buildIndex);
    if (record != nullptr)
        *record = scene;
    if (scene == nullptr)
        return nullptr;
    m_Scenes.push_back(scene);
    return QueueSceneLoad(scene, levelFile, mode, mustCompleteNextFrame);
}

SceneRecord* SceneRegistry::LoadSceneFromFilesNow(const EngineString& path, const EngineString& levelFile,
                                                  const EngineString& sharedAssetsFile, const GUID& guid,
                                                  int32_t buildIndex, int32_t mode)
{
    SceneRecord* scene = nullptr;
    SceneLoadOperation* operation =
        LoadSceneFromFiles(path, levelFile, sharedAssetsFile, guid, buildIndex, mode, true, &scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (operation != nullptr)
        operation->Release();
    return scene;
}

SceneLoadOperation* SceneRegistry::QueueSceneLoad(SceneRecord* scene, const EngineString& levelFile, int32_t mode,
                                                  bool mustCompleteNextFrame)
{
    SceneLoadOperation* operation = SceneLoadOperation::Create(scene, levelFile, mode, mustCompleteNextFrame);
    if (operation == nullptr)
        return nullptr;
    scene->SetLoadingState(kSceneLoading);
    m_PendingLoads.push_back(scene);
    scene->AddRef();
    GetPreloadManager().AddToQueue(operation);
    if (mode == kSceneLoadSingle)
    {
        if (UnloadUnusedAssetsOperation* collection = UnloadUnusedAssetsAsync(true))
            collection->Release();
    }
    return operation;
}

PreloadManagerOperation* SceneRegistry::UnloadSceneAsync(SceneRecord* scene)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    SceneUnloadOperation* operation = SceneUnloadOperation::Create(scene->GetHandle());
    if (operation == nullptr)
        return nullptr;
    scene->SetLoadingState(kSceneUnloading);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
