#include "Runtime/Player/PlayerLogOptions.h"

#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogFiles.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/SafeFileNames.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
// The names come from the game's data: each is made one valid folder name,
// so that no separator or parent step leads out of the base folder.
EngineString NameOrUnknown(const EngineString& name)
{
    const EngineString valid = MakeValidFileName(name);
    return valid.empty() ? EngineString("unknown") : valid;
}

bool MakeFolder(const EngineString& folder)
{
    if (DirectoryExists(folder))
        return true;
    LogPrintf("PlayerPrefs - Creating folder: %s\n", folder.c_str());
    return CreateDirectory(folder);
}
} // namespace

bool ApplyPlayerLogOptions()
{
    if (HasCommandLineOption("logfile"))
        SetLogFile(GetCommandLineOptionValue("logfile").c_str());
    if (HasCommandLineOption("cleanedLogFile") && !OpenCleanedLog())
        return false;
    return true;
}

void OpenPlayerLog()
{
    if (HasCommandLineOption("nolog") || HasCommandLineOption("logfile"))
        return;
    const EngineString folder = GetUserPreferencesFolder();
    if (folder.empty())
        return;
    const EngineString path = JoinPath(folder, EngineString("Player.log"));
    LogPrintf("Logging to %s\n", path.c_str());
    SetLogFile(path.c_str());
}

EngineString GetUserPreferencesFolder()
{
    const EngineString home = GetEnvironmentString("HOME");
    if (home.empty())
        return EngineString();
    const PlayerSettings* settings = PlayerSettingsInstance();
    const EngineString company = NameOrUnknown(settings != nullptr ? settings->companyName : EngineString());
    const EngineString product = NameOrUnknown(settings != nullptr ? settings->productName : EngineString());
    EngineString folder = home;
    for (const EngineString& part : {EngineString(".config"), EngineString("orvix3d"), company, product})
    {
        folder = JoinPath(folder, part);
        if (!MakeFolder(folder))
            return EngineString();
    }
    return folder;
}
