#include "Runtime/Player/PlayerDataFolder.h"

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/LocalFileSystemBackend.h"

EngineString GetPlayerDataFolder()
{
    // Filled once during start-up, after the application path is known.
    static const EngineString folder = [] {
        const EngineString application = FileSystem::GetApplicationPath();
        FileSystem* fileSystem = GetFileSystem();
        EngineString path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(application) : application;
        path += "_Data";
        return path;
    }();
    return folder;
}

namespace
{
// The file system sits below the player: it learns the data folder from here.
void InstallPlayerDataFolder(void*)
{
    SetPlayerDataFolderFunction(&GetPlayerDataFolder);
}

RegisterRuntimeInitializeAndCleanup g_RegisterPlayerDataFolder(&InstallPlayerDataFolder, nullptr, 0, nullptr);
} // namespace
