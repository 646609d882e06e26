#include "Platform/Linux/PlayerPrefsFolder.h"

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/SafeFileNames.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// Main thread only; filled once the player settings exist.
EngineString& KeptFolder()
{
    static EngineString folder;
    return folder;
}
} // namespace

EngineString GetPlayerPrefsFolder()
{
    EngineString& kept = KeptFolder();
    if (!kept.empty())
        return kept;
    EngineString folder = GetUserConfigFolderFromEnvironment();
    const PlayerSettings* settings = PlayerSettingsInstanceOrNull();
    const EngineString company = settings != nullptr ? settings->companyName : EngineString("unknown");
    const EngineString product = settings != nullptr ? settings->productName : EngineString("unknown");
    if (!folder.empty())
    {
        for (const EngineString* name : {&company, &product})
        {
            // The names come from the game's data: each becomes one valid
            // folder name, so no separator or parent step leads out.
            const EngineString level = MakeValidFileName(*name);
            if (level.empty())
                continue;
            folder = JoinPath(folder, level);
            if (!DirectoryExists(folder))
            {
                LogPrintf("PlayerPrefs - Creating folder: %s\n", folder.c_str());
                CreateDirectoryRecursive(folder);
            }
        }
    }
    if (settings != nullptr)
        kept = folder;
    return folder;
}

void ForgetUserFolders()
{
    KeptFolder() = EngineString();
    GetUserFolderCache() = UserFolderCache();
}
