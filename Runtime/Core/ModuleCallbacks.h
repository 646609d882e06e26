#pragma once
// The lists through which the engine's modules start: each module's
// registration function adds its initialise, binding-registration and
// shutdown functions here, and RunModuleRegistrations runs the registrations
// once.

#include "Runtime/Core/FixedCallbackList.h"

struct ModuleCallbacks
{
    using ModuleFunctionList = FixedCallbackList<void()>;

    // Module start, run by the engine's initialisation after the registrations.
    ModuleFunctionList initialize;
    // Run after the generated scripting-binding registrars.
    ModuleFunctionList registerBindings;
    ModuleFunctionList shutdown;
    // Run by RunModuleRegistrations itself, with the registry.
    FixedCallbackList<void(ModuleCallbacks& registry)> afterRegistration;
    bool registrationsDone = false;

    bool AddAfterRegistration(void (*function)(ModuleCallbacks& registry))
    {
        return afterRegistration.Register(function);
    }
};

// Created empty on first call; freed by the runtime clean-up, after which the
// next call creates a fresh one.
ModuleCallbacks& GetModuleCallbacks();

// The function that calls every module's registration lives above all module
// libraries; the player installs it here.
using RegisterAllModulesFunction = void (*)();
void SetRegisterAllModulesFunction(RegisterAllModulesFunction function);
RegisterAllModulesFunction GetRegisterAllModulesFunction();

// Only the first call on a registry does anything: the module registrations,
// then the pending runtime initialisers, then the after-registration list.
void RunModuleRegistrations(ModuleCallbacks& registry);
