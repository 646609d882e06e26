#include "Runtime/Core/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
bool g_SeenAtInitialize[2];
bool g_SeenAtCleanup[2];

void InitializeAt(void* index)
{
    g_SeenAtInitialize[reinterpret_cast<intptr_t>(index)] = gTransformChangeDispatch != nullptr;
}

void CleanupAt(void* index)
{
    g_SeenAtCleanup[reinterpret_cast<intptr_t>(index)] = gTransformChangeDispatch != nullptr;
}

TEST(TransformChangeDispatch, ExistsForEveryEntryOfOrderMinusOneAndZero)
{
    // A pass of another test may have run already; start from a cleaned registry.
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    ASSERT_EQ(gTransformChangeDispatch, nullptr);
    // Registered in the opposite order to show that the order, not the
    // registration sequence, decides.
    const uint64_t zero =
        RegisterRuntimeInitializeAndCleanup::Register(InitializeAt, CleanupAt, 0, reinterpret_cast<void*>(intptr_t{1}));
    const uint64_t minusOne = RegisterRuntimeInitializeAndCleanup::Register(InitializeAt, CleanupAt, -1,
                                                                            reinterpret_cast<void*>(intptr_t{0}));
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_TRUE(g_SeenAtInitialize[0]);
    EXPECT_TRUE(g_SeenAtInitialize[1]);
    ASSERT_NE(gTransformChangeDispatch, nullptr);
    EXPECT_EQ(gTransformChangeDispatch->GetSystemCount(), 0);
    EXPECT_EQ(gTransformChangeDispatch->GetInterestMask(0), 0u);
    EXPECT_EQ(gTransformChangeDispatch->GetQueuedHierarchyCount(), 0u);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_TRUE(g_SeenAtCleanup[0]);
    EXPECT_TRUE(g_SeenAtCleanup[1]);
    EXPECT_EQ(gTransformChangeDispatch, nullptr);
    RegisterRuntimeInitializeAndCleanup::UnregisterNumber(zero);
    RegisterRuntimeInitializeAndCleanup::UnregisterNumber(minusOne);
}
} // namespace
