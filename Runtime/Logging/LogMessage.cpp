#include "Runtime/Logging/LogMessage.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Until the log dispatch and its sinks exist, a message is composed the way
// the log writer will print it and goes straight to standard output. Nothing
// here allocates: the memory manager reports through these calls.

namespace
{
enum LogMessageType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

constexpr LogModeFlags kExceptionMask = 0x20000;
constexpr LogModeFlags kErrorMask = 0x102951;
constexpr LogModeFlags kAssertMask = 0x200002;
constexpr LogModeFlags kWarningMask = 0x1280;

// Stack-trace setting per message type before any settings are applied:
// "ScriptOnly" except for Log ("None"). Without a stack-trace hook no trace is
// attached, but a non-"None" setting still writes the file-and-line suffix.
constexpr int kInitialStackTraceLogTypes[6] = {1, 1, 1, 0, 1, 1};

// Relaxed: installed by start-up code or a test, read by every message.
std::atomic<LogForwardHook> s_ForwardHook{nullptr};

LogMessageType TypeOfMode(LogModeFlags mode)
{
    if (mode & kExceptionMask)
        return kLogTypeException;
    if (mode & kErrorMask)
        return kLogTypeError;
    if (mode & kAssertMask)
        return kLogTypeAssert;
    if (mode & kWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void WriteAll(struct iovec* pieces, int count)
{
    while (count > 0)
    {
        const ssize_t written = writev(STDOUT_FILENO, pieces, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return; // a failing write is not detected by callers
        }
        size_t remaining = static_cast<size_t>(written);
        while (count > 0 && remaining >= pieces->iov_len)
        {
            remaining -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0)
        {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + remaining;
            pieces->iov_len -= remaining;
        }
    }
}

size_t ClampedLength(int formatted, size_t capacity)
{
    if (formatted < 0)
        return 0;
    return static_cast<size_t>(formatted) < capacity ? static_cast<size_t>(formatted) : capacity - 1;
}
} // namespace

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, LogModeFlags mode,
                int32_t instanceID, int32_t identifier, int64_t extra)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    const LogMessageType type = TypeOfMode(mode);
    // The stack trace is always empty here, so the message followed by a
    // newline is both the printed text and the forwarded one.
    const bool withSuffix = kInitialStackTraceLogTypes[type] != 0 || (mode & (kLogModeScriptError | kLogModeScriptWarning));

    char suffix[512];
    size_t suffixLength = 0;
    if (withSuffix)
    {
        char errorText[128] = "";
        if (errorNumber != 0)
            std::snprintf(errorText, sizeof(errorText), "Error: %i ", errorNumber);
        suffixLength = ClampedLength(
            std::snprintf(suffix, sizeof(suffix), "\n \n(%sFilename: %s Line: %i)\n\n", errorText, file, line),
            sizeof(suffix));
    }
    else
    {
        suffix[0] = '\n';
        suffixLength = 1;
    }

    struct iovec pieces[2] = {{const_cast<char*>(message), std::strlen(message)}, {suffix, suffixLength}};
    WriteAll(pieces, 2);

    if (LogForwardHook hook = s_ForwardHook.load(std::memory_order_relaxed))
    {
        char forwarded[8192];
        std::snprintf(forwarded, sizeof(forwarded), "%s\n", message);
        hook(forwarded, errorNumber, file, line, mode, instanceID, identifier, extra);
    }
}

void SetLogForwardHook(LogForwardHook hook)
{
    s_ForwardHook.store(hook, std::memory_order_relaxed);
}

void ClearLogForwardHook(LogForwardHook hook)
{
    LogForwardHook expected = hook;
    s_ForwardHook.compare_exchange_strong(expected, nullptr, std::memory_order_relaxed);
}

void LogPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogPrintfV(format, arguments);
    va_end(arguments);
}

void LogPrintfV(const char* format, va_list arguments)
{
    char text[8192];
    const size_t length = ClampedLength(std::vsnprintf(text, sizeof(text), format, arguments), sizeof(text));
    struct iovec piece = {text, length};
    WriteAll(&piece, 1);
}
