#include "Platform/Linux/LaunchApplication.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string.h>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
const EngineString g_DefaultOpener("xdg-open");

void ReportLaunchFailure(const char* program)
{
    const EngineString message = PrintfToString("LaunchApplication failed to launch %s", program);
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

// A child that was not waited for is collected by its own id once it ends,
// never by waiting for any child: other children of the process are not ours.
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

void WriteAll(const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// In the forked child of a threaded process only async-signal-safe calls
// are allowed: the message is written piecewise, the reason comes from the
// C library's static table.
[[noreturn]] void ExecFailedInChild(const char* program)
{
    const int error = errno;
    static constexpr char kPrefix[] = "Error: execv(";
    static constexpr char kMiddle[] = "): ";
    WriteAll(kPrefix, sizeof(kPrefix) - 1);
    WriteAll(program, strlen(program));
    WriteAll(kMiddle, sizeof(kMiddle) - 1);
    const char* reason = strerrordesc_np(error);
    if (reason != nullptr)
        WriteAll(reason, strlen(reason));
    WriteAll("\n", 1);
    _exit(255);
}

// The argument vector is made before the fork: the child must not allocate.
struct ArgumentVector
{
    EngineStringVector texts;
    std::vector<char*> pointers;
};

void BuildArgumentVector(const EngineString& program, const EngineStringVector& arguments, bool quote,
                         ArgumentVector& vector)
{
    vector.texts.reserve(arguments.size() + 1);
    vector.texts.push_back(program);
    for (const EngineString& argument : arguments)
    {
        if (!quote)
        {
            vector.texts.push_back(argument);
            continue;
        }
        EngineString quoted("\"");
        quoted += argument;
        quoted += "\"";
        vector.texts.push_back(quoted);
    }
    vector.pointers.reserve(vector.texts.size() + 1);
    // execvp takes non-const pointers but does not write through them.
    for (EngineString& text : vector.texts)
        vector.pointers.push_back(const_cast<char*>(text.c_str()));
    vector.pointers.push_back(nullptr);
}

bool LaunchFromLog(const char* program, const char* const* arguments, int32_t argumentCount)
{
    EngineStringVector texts;
    for (int32_t i = 0; i < argumentCount; ++i)
        texts.push_back(EngineString(arguments[i] != nullptr ? arguments[i] : ""));
    return LaunchApplication(EngineString(program != nullptr ? program : ""), texts, false, false);
}

// The log lives below the platform layer and reaches the launcher through
// this registration.
const bool g_LauncherInstalled = (SetApplicationLauncher(&LaunchFromLog), true);
} // namespace

bool LaunchApplication(const EngineString& program, const EngineStringVector& arguments, bool quoteArguments,
                       bool waitForExit)
{
    if (program.empty())
    {
        ReportLaunchFailure("");
        return false;
    }
    ArgumentVector vector;
    BuildArgumentVector(program, arguments, quoteArguments, vector);
    const pid_t child = fork();
    if (child < 0)
    {
        ReportLaunchFailure(program.c_str());
        return false;
    }
    if (child == 0)
    {
        execvp(vector.pointers[0], vector.pointers.data());
        ExecFailedInChild(vector.pointers[0]);
    }
    const pid_t waited = waitpid(child, nullptr, waitForExit ? 0 : WNOHANG);
    if (waited == 0)
        CollectChildInBackground(child);
    return waited == child || waited == 0;
}

bool LaunchApplication(const char* program, const char* const* arguments, int32_t argumentCount)
{
    return LaunchFromLog(program, arguments, argumentCount < 0 ? 0 : argumentCount);
}

bool OpenWithDefaultApplication(const EngineString& path)
{
    EngineStringVector arguments;
    arguments.push_back(path);
    return LaunchApplication(g_DefaultOpener, arguments, false, false);
}

void OpenURL(const EngineString& url)
{
    const char* program = g_DefaultOpener.c_str();
    const char* text = url.c_str();
    const pid_t child = fork();
    if (child < 0)
    {
        const EngineString message = PrintfToString("Error spawning child process: %s", std::strerror(errno));
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    if (child == 0)
    {
        execlp(program, program, text, static_cast<char*>(nullptr));
        ExecFailedInChild(program);
    }
    if (waitpid(child, nullptr, WNOHANG | WUNTRACED) == 0)
        CollectChildInBackground(child);
}
