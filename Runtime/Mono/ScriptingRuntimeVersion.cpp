#include "Runtime/Mono/ScriptingRuntimeVersion.h"

#include <atomic>

namespace
{
// Written once before any thread but the main one exists; relaxed suffices.
std::atomic<int32_t> g_ScriptingRuntimeVersion{kScriptingRuntimeLegacy};
} // namespace

void SetScriptingRuntimeVersion(int32_t version)
{
    g_ScriptingRuntimeVersion.store(version, std::memory_order_relaxed);
}

int32_t GetScriptingRuntimeVersion()
{
    return g_ScriptingRuntimeVersion.load(std::memory_order_relaxed);
}

const char* GetScriptingRuntimeVersionName()
{
    return GetScriptingRuntimeVersion() == kScriptingRuntimeLatest ? "4.5" : "2.0";
}
