#include "Runtime/Player/BootConfig.h"

#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"

bool LoadPlayerBootConfig(const EngineString& dataFolder, int argc, const char* const* argv)
{
    BootConfigData& store = GetBootConfig();
    store.Clear();
    if (InitBootConfigFromFileFormatted(argv, argc, "%s/%s", dataFolder.c_str(), "boot.config"))
        return true;
    LogMessage("no boot config - using default values", 0, "", __LINE__, kLogModeScriptWarning, 0, 0, 0);
    store.InitFromCommandLine(argv, argc);
    return false;
}
