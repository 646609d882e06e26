#include "Runtime/Mono/Startup/ScriptingRuntimeLoading.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntimeVersion.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

void ReadScriptingRuntimeVersionOption(const char* value)
{
    if (value == nullptr)
        return;
    if (CompareNoCase(value, "legacy") == 0)
        SetScriptingRuntimeVersion(kScriptingRuntimeLegacy);
    else if (CompareNoCase(value, "latest") == 0)
        SetScriptingRuntimeVersion(kScriptingRuntimeLatest);
    else
        LogPrintf("Invalid argument '%s' specified for boot config option 'scripting-runtime-version'\n", value);
}

bool LoadScriptingRuntime(const EngineStringVector& searchFolders, const EngineString& configFolder,
                          const EngineString& managedFolder, const EngineString& libraryPath, int argc, char** argv,
                          ScriptingRuntimeExtraStep extraStep)
{
    if (!LoadMonoApiTable(libraryPath))
        return false;
    if (extraStep != nullptr && !extraStep())
        return false;
    const EngineString config(configFolder);
    const EngineString managed(managedFolder);
    const bool initialized = InitializeScriptingDomain(searchFolders, config, managed, argc, argv);
    if (!initialized)
        LogPrintf("mono: initialization failed\n");
    return initialized;
}
