#include "Runtime/Mono/CoreManagedClasses.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Memory/AllocatorInterface.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Blocks of the table's label alive now.
int32_t LiveTableBlocks()
{
    return GetMemoryManager().GetAllocator(kMemScriptManager)->GetAllocationCount();
}

int g_FillCount = 0;
void FillClasses(CoreManagedClasses& classes)
{
    ++g_FillCount;
    classes.keyframe = reinterpret_cast<ScriptingClass*>(uintptr_t(0x50));
}

class CoreManagedClassesTest : public ::testing::Test
{
protected:
    void SetUp() override { g_FillCount = 0; }
    void TearDown() override { SetCoreManagedClassesFiller(nullptr); }
};

TEST_F(CoreManagedClassesTest, TheTableIsMadeOnFirstUseAndKeptUntilTheNextFill)
{
    SetCoreManagedClassesFiller(nullptr);
    EXPECT_FALSE(HasCoreManagedClasses());
    EXPECT_EQ(GetCoreManagedClasses().keyframe, nullptr) << "without a filler every entry is null";
    SetCoreManagedClassesFiller(&FillClasses);
    EXPECT_FALSE(HasCoreManagedClasses()) << "a new filler drops the table made without it";
    const CoreManagedClasses& first = GetCoreManagedClasses();
    EXPECT_EQ(first.keyframe, reinterpret_cast<ScriptingClass*>(uintptr_t(0x50)));
    EXPECT_EQ(first.gradientColorKey, nullptr);
    EXPECT_EQ(&GetCoreManagedClasses(), &first);
    EXPECT_EQ(g_FillCount, 1);
    SetCoreManagedClassesFiller(nullptr);
    EXPECT_EQ(GetCoreManagedClasses().keyframe, nullptr) << "a new runtime starts from an empty table";
}

TEST_F(CoreManagedClassesTest, AFillFreesTheTableItReplaces)
{
    SetCoreManagedClassesFiller(&FillClasses);
    FillCoreManagedClasses();
    const int32_t before = LiveTableBlocks();
    for (int i = 0; i < 16; ++i)
        FillCoreManagedClasses();
    EXPECT_EQ(LiveTableBlocks(), before);
    EXPECT_EQ(g_FillCount, 17);
    EXPECT_TRUE(HasCoreManagedClasses());
}

TEST_F(CoreManagedClassesTest, FreeingLeavesNoTableAndTheNextUseMakesOne)
{
    SetCoreManagedClassesFiller(&FillClasses);
    GetCoreManagedClasses();
    const int32_t filled = LiveTableBlocks();
    FreeCoreManagedClasses();
    EXPECT_FALSE(HasCoreManagedClasses());
    EXPECT_EQ(LiveTableBlocks(), filled - 1);
    FreeCoreManagedClasses();
    EXPECT_EQ(GetCoreManagedClasses().keyframe, reinterpret_cast<ScriptingClass*>(uintptr_t(0x50)));
    EXPECT_EQ(g_FillCount, 2);
}
} // namespace
