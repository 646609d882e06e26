#pragma once
// Which scripting runtime the player runs: 0 legacy (the default), 1 latest.
// Set once on the main thread before the runtime loads.
#include <cstdint>

enum ScriptingRuntimeVersionValue : int32_t
{
    kScriptingRuntimeLegacy = 0,
    kScriptingRuntimeLatest = 1,
};

void SetScriptingRuntimeVersion(int32_t version);
int32_t GetScriptingRuntimeVersion();
// "4.5" for the latest runtime, else "2.0".
const char* GetScriptingRuntimeVersionName();
