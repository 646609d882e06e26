#include "Runtime/Mono/ManagedInstance.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
ScriptingWrapper g_Collected{};
ScriptingWrapper g_Alive{};

// A stand-in runtime: handle 7 refers to g_Alive, every other one was collected.
ScriptingWrapper* TargetOf(int64_t handle)
{
    return handle == 7 ? &g_Alive : nullptr;
}
int64_t NewHandle(ScriptingWrapper*, bool)
{
    return 7;
}
void FreeHandle(int64_t) {}
int32_t InstanceSize(ScriptingWrapper* instance)
{
    return instance == &g_Alive ? 48 : 16;
}

TEST(ManagedInstanceTest, TheInstanceComesFromTheWrapperOrItsHandle)
{
    const ManagedHandleRuntimeCalls handleCalls = {&NewHandle, &FreeHandle, &TargetOf};
    const ManagedHandleRuntimeCalls* previous = SetManagedHandleRuntimeCalls(&handleCalls);
    const struct
    {
        const char* name;
        ManagedHandle handle;
        ScriptingWrapper* expected;
    } cases[] = {
        {"no wrapper", ManagedHandle{}, nullptr},
        {"strong", ManagedHandle{3, kManagedHandleStrong, &g_Collected}, &g_Collected},
        {"weak and alive", ManagedHandle{7, kManagedHandleWeak, nullptr}, &g_Alive},
        {"weak and collected", ManagedHandle{8, kManagedHandleWeak, nullptr}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetManagedInstance(c.handle), c.expected);
    }
    SetManagedHandleRuntimeCalls(previous);
}

TEST(ManagedInstanceTest, TheSizeIsTheRuntimesOrZero)
{
    EXPECT_EQ(GetManagedInstanceSize(&g_Alive), 0) << "no runtime";
    const ManagedInstanceRuntimeCalls calls = {&InstanceSize};
    const ManagedInstanceRuntimeCalls* previous = SetManagedInstanceRuntimeCalls(&calls);
    EXPECT_EQ(GetManagedInstanceSize(&g_Alive), 48);
    EXPECT_EQ(GetManagedInstanceSize(nullptr), 0);
    SetManagedInstanceRuntimeCalls(previous);
}
} // namespace
