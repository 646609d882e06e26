#include "Runtime/Mono/ManagedWrapper.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/ManagedHandle.h"

namespace
{
ScriptingWrapper g_Created{};
void* g_CreatedFor = nullptr;
ScriptingWrapper* CreateWrapper(void* native)
{
    g_CreatedFor = native;
    return &g_Created;
}

TEST(ManagedWrapper, BoundWrapperFirstThenTheCreator)
{
    int native = 0;
    ScriptingWrapper bound{};
    ManagedHandle strong;
    strong.handle = 1;
    strong.mode = kManagedHandleStrong;
    strong.target = &bound;
    const ManagedHandle none;
    struct Case
    {
        void* object;
        const ManagedHandle* handle;
        bool creatorInstalled;
        ScriptingWrapper* expected;
        void* createdFor;
    } cases[] = {
        {nullptr, &strong, true, nullptr, nullptr},
        {&native, &strong, true, &bound, nullptr},
        {&native, &none, true, &g_Created, &native},
        {&native, &none, false, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        g_CreatedFor = nullptr;
        SetManagedWrapperCreator(c.creatorInstalled ? &CreateWrapper : nullptr);
        EXPECT_EQ(GetManagedWrapper(c.object, *c.handle), c.expected);
        EXPECT_EQ(g_CreatedFor, c.createdFor);
    }
    SetManagedWrapperCreator(nullptr);
}
} // namespace
