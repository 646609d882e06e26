#include "Runtime/ProceduralMaterial/SubstanceSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
TEST(SubstanceSystemTest, QueuedGenerationKeepsItProcessingUntilTheMainThreadRunsIt)
{
    SubstanceSystem system;
    EXPECT_FALSE(system.IsProcessing());
    std::vector<int> ran;
    static std::vector<int>* s_Ran = nullptr;
    s_Ran = &ran;
    int first = 1;
    system.QueueGeneration([](void* data) { s_Ran->push_back(*static_cast<int*>(data)); }, &first);
    int second = 2;
    system.QueueGeneration([](void* data) { s_Ran->push_back(*static_cast<int*>(data)); }, &second);
    EXPECT_TRUE(system.IsProcessing());
    system.UpdateMainThread(false);
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "in queuing order";
    system.IncrementLoadCounter();
    system.IncrementLoadCounter();
    EXPECT_EQ(system.GetLoadCounter(), 2);
}

TEST(SubstanceSystemTest, TheLoadingQueueSeesTheSystemOnlyWhileItExists)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const PreloadProceduralMaterialCalls* calls = GetPreloadProceduralMaterialCalls();
    ASSERT_NE(calls, nullptr) << "installed at the runtime's start";
    DestroySubstanceSystem();
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    calls->countLoad();
    EXPECT_FALSE(calls->isProcessing()) << "no system: no work";
    calls->updateMainThread(true);

    CreateSubstanceSystem();
    SubstanceSystem* system = GetSubstanceSystem();
    ASSERT_NE(system, nullptr);
    calls->countLoad();
    EXPECT_EQ(system->GetLoadCounter(), 1);
    static bool s_Ran = false;
    s_Ran = false;
    system->QueueGeneration([](void*) { s_Ran = true; }, nullptr);
    EXPECT_TRUE(calls->isProcessing());
    calls->updateMainThread(false);
    EXPECT_TRUE(s_Ran);
    EXPECT_FALSE(calls->isProcessing());
    DestroySubstanceSystem();
}
} // namespace
