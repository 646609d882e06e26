#include "Runtime/Core/ModuleCallbacks.h"

#include <gtest/gtest.h>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Logging/LogMessageCallbacks.h"

namespace
{
int g_RegisterAllCalls = 0;
int g_AfterRegistrationCalls = 0;
ModuleCallbacks* g_SeenRegistry = nullptr;

void CountingRegisterAll()
{
    ++g_RegisterAllCalls;
}

void AfterRegistration(ModuleCallbacks& registry)
{
    ++g_AfterRegistrationCalls;
    g_SeenRegistry = &registry;
}

TEST(ModuleCallbacksTest, RunModuleRegistrationsRunsOnce)
{
    const RegisterAllModulesFunction previous = GetRegisterAllModulesFunction();
    SetRegisterAllModulesFunction(&CountingRegisterAll);
    ModuleCallbacks registry;
    ASSERT_TRUE(registry.AddAfterRegistration(&AfterRegistration));

    RunModuleRegistrations(registry);
    RunModuleRegistrations(registry);
    SetRegisterAllModulesFunction(previous);

    EXPECT_EQ(g_RegisterAllCalls, 1);
    EXPECT_EQ(g_AfterRegistrationCalls, 1);
    EXPECT_EQ(g_SeenRegistry, &registry);
    EXPECT_TRUE(registry.registrationsDone);
}

TEST(ModuleCallbacksTest, TheProcessRegistryStartsEmptyAndStays)
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    EXPECT_EQ(&GetModuleCallbacks(), &callbacks);
    EXPECT_EQ(callbacks.initialize.Count(), 0u);
    EXPECT_EQ(callbacks.registerBindings.Count(), 0u);
    EXPECT_EQ(callbacks.shutdown.Count(), 0u);
}

TEST(EngineCallbacksTest, LogMessageMemberIsTheMessagePathsList)
{
    EXPECT_EQ(&GetEngineCallbacks().logMessage, &GetLogMessageCallbacks());
    EXPECT_EQ(&GetEngineCallbacks(), &GetEngineCallbacks());
    EXPECT_TRUE(GetEngineCallbacks().levelWasLoaded.IsEmpty());
    EXPECT_TRUE(GetEngineCallbacks().graphicsDeviceEvent.IsEmpty());
}
} // namespace
