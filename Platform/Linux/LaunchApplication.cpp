#include "Platform/Linux/LaunchApplication.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Memory/MemoryManager.h"

extern char** environ;

namespace
{
constexpr int32_t kArgumentsOnStack = 32;

void ReportLaunchFailure(const char* program)
{
    char message[512];
    std::snprintf(message, sizeof(message), "LaunchApplication failed to launch %s", program);
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

// The caller does not wait for the child; a detached thread collects its exit
// status so that no finished child lingers as a zombie.
void* CollectChild(void* child)
{
    waitpid(static_cast<pid_t>(reinterpret_cast<intptr_t>(child)), nullptr, 0);
    return nullptr;
}

void CollectChildInBackground(pid_t child)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t collector;
    pthread_create(&collector, &attributes, &CollectChild, reinterpret_cast<void*>(static_cast<intptr_t>(child)));
    pthread_attr_destroy(&attributes);
}

// The log lives below the platform layer and reaches the launcher through
// this registration.
const bool g_LauncherInstalled = (SetApplicationLauncher(&LaunchApplication), true);
} // namespace

bool LaunchApplication(const char* program, const char* const* arguments, int32_t argumentCount)
{
    if (program == nullptr || program[0] == '\0' || argumentCount < 0)
    {
        ReportLaunchFailure(program != nullptr ? program : "");
        return false;
    }
    // argv: the program's name, the arguments, a terminating null.
    const size_t slots = static_cast<size_t>(argumentCount) + 2;
    char* stackArgv[kArgumentsOnStack + 2];
    char** argv = stackArgv;
    if (argumentCount > kArgumentsOnStack)
    {
        argv = static_cast<char**>(AllocateMemory(slots * sizeof(char*), alignof(char*), kMemDefault));
        if (argv == nullptr)
        {
            ReportLaunchFailure(program);
            return false;
        }
    }
    // posix_spawnp takes non-const pointers but does not write through them.
    argv[0] = const_cast<char*>(program);
    for (int32_t i = 0; i < argumentCount; ++i)
        argv[i + 1] = const_cast<char*>(arguments[i] != nullptr ? arguments[i] : "");
    argv[argumentCount + 1] = nullptr;

    // No shell: the program is looked up on PATH and gets the arguments as
    // they are. The child is not waited for.
    pid_t child = 0;
    const int result = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (argv != stackArgv)
        FreeMemory(argv, kMemDefault);
    if (result != 0)
    {
        ReportLaunchFailure(program);
        return false;
    }
    CollectChildInBackground(child);
    return true;
}

bool LaunchApplication(const EngineString& program, const EngineStringVector& arguments)
{
    const int32_t count = static_cast<int32_t>(arguments.size());
    const char* stackArguments[kArgumentsOnStack];
    const char** texts = stackArguments;
    if (count > kArgumentsOnStack)
    {
        texts = static_cast<const char**>(
            AllocateMemory(static_cast<size_t>(count) * sizeof(const char*), alignof(const char*), kMemDefault));
        if (texts == nullptr)
        {
            ReportLaunchFailure(program.c_str());
            return false;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        texts[i] = arguments[static_cast<size_t>(i)].c_str();
    const bool launched = LaunchApplication(program.c_str(), texts, count);
    if (texts != stackArguments)
        FreeMemory(texts, kMemDefault);
    return launched;
}
