#include "Runtime/Player/PlayerFirstScene.h"

#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneManager/SceneLoadOperation.h"
#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/PlayerDataFolder.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
constexpr char kFirstLevelFile[] = "level0";
constexpr char kFirstSharedAssetsFile[] = "sharedassets0.assets";
} // namespace

AsyncOperation* PrepareAndLoadFirstScene(bool asynchronous)
{
    SceneRegistry* scenes = GetSceneManager();
    // The untitled scene that the first scene's load replaces.
    if (scenes != nullptr && scenes->GetActiveScene() == nullptr)
        scenes->CreateInitialScene();
    GetEngineCallbacks().beforeFirstSceneLoad.Invoke();
    return LoadFirstScene(asynchronous);
}

AsyncOperation* LoadFirstScene(bool asynchronous)
{
    // Real time since start-up counts from here, whether or not a scene comes.
    if (TimeManager* time = TimeManagerInstanceOrNull())
        time->ResetTime(true);
    SceneRegistry* scenes = GetSceneManager();
    const BuildSettings* build = BuildSettingsInstance();
    if (scenes == nullptr || build == nullptr || build->scenes.empty())
    {
        LogMessage("The build settings list no scene to load first.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    const EngineString levelFile(kFirstLevelFile);
    // The store would open a missing file as an empty scene without a word.
    const EngineString levelPath = JoinPath(GetPlayerDataFolder(), levelFile);
    if (!FileExists(levelPath))
    {
        const EngineString message = PrintfToString("The first scene's file '%s' was not found.", levelPath.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return nullptr;
    }
    const EngineString& path = build->scenes[0];
    const EngineString sharedAssets(kFirstSharedAssetsFile);
    if (!asynchronous)
    {
        scenes->LoadSceneFromFilesNow(path, levelFile, sharedAssets, GUID(), 0, kSceneLoadFirstScene);
        return nullptr;
    }
    SceneRecord* record = nullptr;
    return scenes->LoadSceneFromFiles(path, levelFile, sharedAssets, GUID(), 0, kSceneLoadFirstScene, false, &record);
}
