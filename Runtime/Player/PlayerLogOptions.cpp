#include "Runtime/Player/PlayerLogOptions.h"

#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogFiles.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"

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
    const EngineString folder = GetPlayerPrefsFolder();
    if (folder.empty())
        return;
    const EngineString path = JoinPath(folder, EngineString("Player.log"));
    LogPrintf("Logging to %s\n", path.c_str());
    SetLogFile(path.c_str());
}
