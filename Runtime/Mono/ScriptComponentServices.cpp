#include "Runtime/Mono/ScriptComponentServices.h"

#include <atomic>

namespace
{
ScriptComponentServices g_NoScripts;
// Installed once at start-up, read on the main thread: acquire/release only
// orders the implementation's construction before its first use.
std::atomic<ScriptComponentServices*> g_Services{nullptr};
} // namespace

ScriptComponentServices& GetScriptComponentServices()
{
    ScriptComponentServices* services = g_Services.load(std::memory_order_acquire);
    return services != nullptr ? *services : g_NoScripts;
}

ScriptComponentServices* SetScriptComponentServices(ScriptComponentServices* services)
{
    return g_Services.exchange(services, std::memory_order_acq_rel);
}
