#include "Runtime/ProceduralMaterial/SubstanceSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

struct GenerationChain
{
    SubstanceSystem* system;
    int ran;
};

// Each link queues the next, three in all.
void RunChainLink(void* data)
{
    auto& chain = *static_cast<GenerationChain*>(data);
    if (++chain.ran < 3)
        chain.system->QueueGeneration(&RunChainLink, data);
}

TEST(SubstanceSystemTest, TheMainThreadWaitRunsWhatGenerationsQueueWhileItRuns)
{
    SubstanceSystem system;
    GenerationChain chain{&system, 0};
    system.QueueGeneration(&RunChainLink, &chain);
    system.WaitForAllGenerations(true);
    EXPECT_EQ(chain.ran, 3);
    EXPECT_FALSE(system.IsProcessing());
}

TEST(SubstanceSystemTest, TheWaitOutlastsAGenerationRunningOnAnotherThread)
{
    SubstanceSystem system;
    struct Gate
    {
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
    };
    Gate gate;
    system.QueueGeneration(
        [](void* data) {
            auto& g = *static_cast<Gate*>(data);
            g.started.store(true);
            // Long enough that a wait which only looks at the queue returns first.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            g.finished.store(true);
        },
        &gate);
    std::thread runner([&] { system.UpdateMainThread(false); });
    while (!gate.started.load())
        std::this_thread::yield();
    system.WaitForAllGenerations(false);
    EXPECT_TRUE(gate.finished.load()) << "the running generation counts until it ends";
    runner.join();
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
