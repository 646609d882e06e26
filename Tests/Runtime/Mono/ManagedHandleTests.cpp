#include "Runtime/Mono/ManagedHandle.h"

#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
struct FakeRuntime
{
    static inline int created = 0;
    static inline int freed = 0;
    static inline bool lastWeak = false;
    static inline ScriptingWrapper* collectedTarget = nullptr;
    static int64_t New(ScriptingWrapper*, bool weak)
    {
        lastWeak = weak;
        return 100 + created++;
    }
    static void Free(int64_t) { ++freed; }
    static ScriptingWrapper* Target(int64_t) { return collectedTarget; }
};
const ManagedHandleRuntimeCalls kFakeCalls = {&FakeRuntime::New, &FakeRuntime::Free, &FakeRuntime::Target};

class ManagedHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeRuntime::created = 0;
        FakeRuntime::freed = 0;
        m_Previous = SetManagedHandleRuntimeCalls(&kFakeCalls);
    }
    void TearDown() override { SetManagedHandleRuntimeCalls(m_Previous); }
    const ManagedHandleRuntimeCalls* m_Previous = nullptr;
};

TEST_F(ManagedHandleTest, ModesDecideWhetherTheTargetIsKept)
{
    ScriptingWrapper wrapper = {};
    const struct
    {
        int32_t mode;
        bool weak;
        int32_t storedMode;
        bool keepsTarget;
    } cases[] = {{1, true, 1, false}, {2, false, 2, true}, {0, false, 2, true}, {7, false, 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ManagedHandle record;
        NewManagedHandle(record, &wrapper, c.mode);
        EXPECT_NE(record.handle, -1);
        EXPECT_EQ(FakeRuntime::lastWeak, c.weak);
        EXPECT_EQ(record.mode, c.storedMode);
        EXPECT_EQ(record.target, c.keepsTarget ? &wrapper : nullptr);
        FreeManagedHandle(record);
        EXPECT_EQ(record.handle, -1);
        EXPECT_EQ(record.mode, 0);
        EXPECT_EQ(record.target, nullptr);
    }
    EXPECT_EQ(FakeRuntime::freed, 4);
}

TEST_F(ManagedHandleTest, ANullObjectOrNoRuntimeGivesNoHandle)
{
    ManagedHandle record;
    NewStrongManagedHandle(record, nullptr);
    EXPECT_EQ(record.handle, -1);
    FreeManagedHandle(record);
    EXPECT_EQ(FakeRuntime::freed, 0) << "handle -1 is never freed";
    SetManagedHandleRuntimeCalls(nullptr);
    ScriptingWrapper wrapper = {};
    NewStrongManagedHandle(record, &wrapper);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(GetManagedHandleTarget(5), nullptr);
}

TEST_F(ManagedHandleTest, TheTargetOfACollectedObjectIsNull)
{
    FakeRuntime::collectedTarget = nullptr;
    EXPECT_EQ(GetManagedHandleTarget(101), nullptr);
    ScriptingWrapper alive = {};
    FakeRuntime::collectedTarget = &alive;
    EXPECT_EQ(GetManagedHandleTarget(101), &alive);
    EXPECT_EQ(GetManagedHandleTarget(-1), nullptr);
}
} // namespace
