#include "Runtime/Threading/Semaphore.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Scripted platform calls: each operation delegates to the real one unless
// the script says it fails (with `error`) on its n-th call.
struct Script
{
    int failInit = 0;       // errno for every init, 0 = real
    int failDestroy = 0;    // errno for every destroy
    int failPost = 0;       // errno for every post
    int waitErrors[8] = {}; // errno per wait call in order, 0 = real wait
    std::atomic<int> waitCalls{0};
    std::atomic<int> postCalls{0};
    std::atomic<int> interruptedWaits{0};
};
Script* s_Script = nullptr;

int ScriptedInit(sem_t* semaphore, int shared, unsigned int value)
{
    if (s_Script->failInit != 0)
    {
        errno = s_Script->failInit;
        return -1;
    }
    return sem_init(semaphore, shared, value);
}

int ScriptedDestroy(sem_t* semaphore)
{
    if (s_Script->failDestroy != 0)
    {
        sem_destroy(semaphore);
        errno = s_Script->failDestroy;
        return -1;
    }
    return sem_destroy(semaphore);
}

int ScriptedWait(sem_t* semaphore)
{
    const int call = s_Script->waitCalls.fetch_add(1);
    if (call < 8 && s_Script->waitErrors[call] != 0)
    {
        errno = s_Script->waitErrors[call];
        return -1;
    }
    const int result = sem_wait(semaphore);
    if (result != 0 && errno == EINTR)
        s_Script->interruptedWaits.fetch_add(1);
    return result;
}

int ScriptedPost(sem_t* semaphore)
{
    s_Script->postCalls.fetch_add(1);
    if (s_Script->failPost != 0)
    {
        errno = s_Script->failPost;
        return -1;
    }
    return sem_post(semaphore);
}

const SemaphorePlatformCalls kScriptedCalls = {ScriptedInit, ScriptedDestroy, ScriptedWait, ScriptedPost};

class SemaphoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Script = &m_Script;
        m_Previous = SetSemaphorePlatformCalls(&kScriptedCalls);
    }
    void TearDown() override
    {
        SetSemaphorePlatformCalls(m_Previous);
        s_Script = nullptr;
    }

    Script m_Script;
    const SemaphorePlatformCalls* m_Previous = nullptr;
};

std::string Expected(const char* verb, int error)
{
    return std::string("Failed to ") + verb + " a semaphore (" + std::strerror(error) + ")\n";
}

TEST_F(SemaphoreTest, SignalsAreCountedAcrossThreads)
{
    Semaphore semaphore;
    std::atomic<int> woken{0};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        woken.fetch_add(1);
        semaphore.WaitForSignal(2);
        woken.fetch_add(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 0) << "created with the value 0";
    semaphore.Signal();
    semaphore.Signal(2);
    waiter.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(m_Script.postCalls.load(), 3);
}

// Each platform failure is reported with its verb, the error text and the
// line the engine reports for it, and the caller goes on.
struct FailureCase
{
    const char* verb;
    int line;
    int error;
    void (*run)(Script& script);
};

const FailureCase kFailureCases[] = {
    {"open", 40, ENOSYS,
     [](Script& script) {
         script.failInit = ENOSYS;
         Semaphore semaphore;
         script.failInit = 0;
     }},
    {"destroy", 46, EBUSY,
     [](Script& script) {
         Semaphore semaphore;
         script.failDestroy = EBUSY;
         semaphore.Destroy();
         script.failDestroy = 0;
         semaphore.Create();
     }},
    {"wait on", 56, EINVAL,
     [](Script& script) {
         Semaphore semaphore;
         script.waitErrors[0] = EINVAL;
         semaphore.WaitForSignal(); // returns as if signalled
     }},
    {"post to", 62, EOVERFLOW,
     [](Script& script) {
         Semaphore semaphore;
         script.failPost = EOVERFLOW;
         semaphore.Signal();
         script.failPost = 0;
     }},
};

TEST_F(SemaphoreTest, PlatformFailuresAreReportedWithVerbAndLine)
{
    for (const FailureCase& failure : kFailureCases)
    {
        SCOPED_TRACE(failure.verb);
        m_Script.waitErrors[0] = 0;
        m_Script.waitCalls = 0;
        MessageCapture capture;
        failure.run(m_Script);
        const std::vector<MessageCapture::Message> messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, Expected(failure.verb, failure.error));
        EXPECT_EQ(messages[0].line, failure.line);
        EXPECT_EQ(messages[0].mode, kLogModeError);
        EXPECT_EQ(messages[0].file, "");
        EXPECT_EQ(messages[0].instanceID, 0);
    }
}

TEST_F(SemaphoreTest, InterruptedWaitIsRetriedSilently)
{
    Semaphore semaphore;
    m_Script.waitErrors[0] = EINTR;
    m_Script.waitErrors[1] = EINTR;
    m_Script.waitErrors[2] = EINTR;
    semaphore.Signal();
    MessageCapture capture;
    semaphore.WaitForSignal();
    EXPECT_EQ(m_Script.waitCalls.load(), 4);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(SemaphoreTest, CountedWaitCountsAFailedWaitAsOne)
{
    Semaphore semaphore;
    m_Script.waitErrors[1] = EINVAL; // the second of three waits fails
    m_Script.waitErrors[2] = EINTR;  // the third is interrupted first
    semaphore.Signal(2);
    MessageCapture capture;
    semaphore.WaitForSignal(3);
    EXPECT_EQ(m_Script.waitCalls.load(), 4);
    const std::vector<MessageCapture::Message> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Expected("wait on", EINVAL));
}

TEST_F(SemaphoreTest, CountedSignalReportsEveryFailedPost)
{
    Semaphore semaphore;
    m_Script.failPost = EOVERFLOW;
    MessageCapture capture;
    semaphore.Signal(3);
    m_Script.failPost = 0;
    EXPECT_EQ(m_Script.postCalls.load(), 3);
    const std::vector<MessageCapture::Message> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const MessageCapture::Message& message : messages)
        EXPECT_EQ(message.text, Expected("post to", EOVERFLOW));
}

TEST_F(SemaphoreTest, RecreatingDropsPendingSignals)
{
    Semaphore semaphore;
    semaphore.Signal(2);
    semaphore.Destroy();
    semaphore.Create();
    std::atomic<bool> woken{false};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        woken.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woken.load());
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woken.load());
}

// A real signal (handler installed without SA_RESTART) interrupts the
// platform wait; the semaphore keeps waiting and says nothing.
std::atomic<int> s_SignalsHandled{0};
void CountSignal(int)
{
    s_SignalsHandled.fetch_add(1);
}

TEST_F(SemaphoreTest, WaitInterruptedByARealSignalKeepsWaiting)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Semaphore semaphore;
    std::atomic<bool> woken{false};
    MessageCapture capture;
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        woken.store(true);
    });
    for (int attempt = 0; attempt < 50 && m_Script.interruptedWaits.load() < 2; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pthread_kill(waiter.native_handle(), SIGUSR1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(m_Script.interruptedWaits.load(), 2);
    EXPECT_GE(s_SignalsHandled.load(), 2);
    EXPECT_FALSE(woken.load()) << "an interrupted wait is not a signal";

    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woken.load());
    EXPECT_TRUE(capture.Messages().empty());
    sigaction(SIGUSR1, &previous, nullptr);
}
} // namespace
