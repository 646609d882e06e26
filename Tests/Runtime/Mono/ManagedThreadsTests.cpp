#include "Runtime/Mono/ManagedThreads.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// After the engine's clean-up every thread's slot reads null, including
// threads that set theirs before it.
TEST(ManagedThreadsTest, CleanUpEmptiesEveryThreadsScriptingSlot)
{
    int mainValue = 1;
    int workerValue = 2;
    EXPECT_EQ(GetThreadScriptingContext(), nullptr);
    SetThreadScriptingContext(&mainValue);
    void* seenByWorker = &workerValue;
    void* afterReset = &workerValue;
    bool resetDone = false;
    std::thread worker([&] {
        seenByWorker = GetThreadScriptingContext();
        SetThreadScriptingContext(&workerValue);
        while (!__atomic_load_n(&resetDone, __ATOMIC_ACQUIRE))
            std::this_thread::yield();
        afterReset = GetThreadScriptingContext();
    });
    // The worker has set its slot once it no longer reads its first value.
    while (__atomic_load_n(&seenByWorker, __ATOMIC_ACQUIRE) == &workerValue)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(GetThreadScriptingContext(), &mainValue);
    ResetThreadScriptingContexts();
    __atomic_store_n(&resetDone, true, __ATOMIC_RELEASE);
    worker.join();
    EXPECT_EQ(seenByWorker, nullptr) << "a new thread starts with null";
    EXPECT_EQ(afterReset, nullptr);
    EXPECT_EQ(GetThreadScriptingContext(), nullptr);
}
} // namespace
