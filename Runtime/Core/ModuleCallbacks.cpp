#include "Runtime/Core/ModuleCallbacks.h"

#include "Runtime/Core/RegisteredStatic.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
// No initialise entry: the first access creates it, since static initialisers
// of the modules may ask for it before the runtime starts.
constinit StaticObjectHolder<ModuleCallbacks> g_ModuleCallbacks(kMemManager, 16);
RegisterRuntimeInitializeAndCleanup g_ModuleCallbacksCleanup(nullptr, &StaticObjectHolder<ModuleCallbacks>::CleanupEntry,
                                                             0, &g_ModuleCallbacks);

RegisterAllModulesFunction g_RegisterAllModules = nullptr;
} // namespace

ModuleCallbacks& GetModuleCallbacks()
{
    return *g_ModuleCallbacks.Get();
}

void SetRegisterAllModulesFunction(RegisterAllModulesFunction function)
{
    g_RegisterAllModules = function;
}

RegisterAllModulesFunction GetRegisterAllModulesFunction()
{
    return g_RegisterAllModules;
}

void RunModuleRegistrations(ModuleCallbacks& registry)
{
    if (registry.registrationsDone)
        return;
    // Marked first: the initialisers run below may ask for the registrations
    // again (the type registry's set-up does), and must find them done.
    registry.registrationsDone = true;
    if (g_RegisterAllModules != nullptr)
        g_RegisterAllModules();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    registry.afterRegistration.Invoke(registry);
}
