#include "Runtime/Objects/UnusedAssets/ManagedLiveness.h"

#include "Runtime/Logging/LogMessage.h"

namespace
{
// Main thread only: installed by the runtime loader, read by the collection.
ManagedLivenessFunctions g_Resolved = {};
const ManagedLivenessFunctions* g_Functions = nullptr;
bool g_FallbackNoted = false;
} // namespace

bool ResolveManagedLivenessFunctions(ManagedSymbolLookup lookup, void* library, void* objectFilterClass)
{
    if (lookup == nullptr)
        return false;
    ManagedLivenessFunctions found = {};
    found.begin = reinterpret_cast<decltype(found.begin)>(lookup(library, "mono_orvix_liveness_calculation_begin"));
    found.fromRoot =
        reinterpret_cast<decltype(found.fromRoot)>(lookup(library, "mono_orvix_liveness_calculation_from_root"));
    found.fromStatics =
        reinterpret_cast<decltype(found.fromStatics)>(lookup(library, "mono_orvix_liveness_calculation_from_statics"));
    found.end = reinterpret_cast<decltype(found.end)>(lookup(library, "mono_orvix_liveness_calculation_end"));
    found.objectFilterClass = objectFilterClass;
    if (found.begin == nullptr || found.fromRoot == nullptr || found.fromStatics == nullptr || found.end == nullptr)
    {
        SetManagedLivenessFunctions(nullptr);
        return false;
    }
    g_Resolved = found;
    SetManagedLivenessFunctions(&g_Resolved);
    return true;
}

void SetManagedLivenessFunctions(const ManagedLivenessFunctions* functions)
{
    g_Functions = functions;
    g_FallbackNoted = false;
}

const ManagedLivenessFunctions* GetManagedLivenessFunctions()
{
    return g_Functions;
}

void NoteManagedLivenessFallback()
{
    if (g_FallbackNoted)
        return;
    g_FallbackNoted = true;
    LogMessage("UnloadUnusedAssets: the scripting runtime has no liveness calculation; every object with a live "
               "managed wrapper is kept.",
               0, "", __LINE__, kLogModeLog, 0, 0, 0);
}
