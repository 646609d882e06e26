#include "Runtime/Logging/LogOutput.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Runtime/Core/FixedCallbackList.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
// Nothing here takes a lock: the stream and path change only on the main
// thread during start-up and shutdown, and each write is one stdio call.
FILE* g_LogFile = nullptr;
LogOutputHook g_OutputHook = nullptr;

// The stored path lives in static storage: the log must keep working while
// the memory manager reports that it has no memory left.
char g_LogPath[PATH_MAX] = {};
bool g_HasLogPath = false;

using LogHandlerList = FixedCallbackList<int64_t(int32_t type, const char* format, va_list arguments)>;
constinit LogHandlerList g_LogHandlers;

FILE* g_CleanedLog = nullptr;

// Standard-output redirection record; nothing saves one yet, so the
// descriptor stays -1 and the restore only flushes.
int g_SavedStandardOutput = -1;
fpos_t g_SavedStandardOutputPosition;

ApplicationLauncher g_ApplicationLauncher = nullptr;

int64_t WriteToCleanedLog(int32_t type, const char* format, va_list arguments)
{
    (void)type;
    if (g_CleanedLog != nullptr)
    {
        std::vfprintf(g_CleanedLog, format, arguments);
        std::fflush(g_CleanedLog);
    }
    return 1;
}

void WriteLogOutputAtLevel(int32_t level, const char* format, va_list arguments)
{
    WriteLogOutputV(level, format, arguments);
}
} // namespace

void SetLogOutputHook(LogOutputHook hook)
{
    g_OutputHook = hook;
}

LogOutputHook GetLogOutputHook()
{
    return g_OutputHook;
}

void WriteLogOutputV(int32_t level, const char* format, va_list arguments)
{
    if (g_OutputHook != nullptr)
    {
        va_list copy;
        va_copy(copy, arguments);
        const bool keep = g_OutputHook(level, format, copy);
        va_end(copy);
        if (!keep)
            return;
    }
    FILE* stream = g_LogFile != nullptr ? g_LogFile : stdout;
    std::vfprintf(stream, format, arguments);
    std::fflush(stream);
}

#define ORVIX_WRITE_LOG_OUTPUT_AT(Name, Level)                                                                         \
    void Name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        WriteLogOutputAtLevel(Level, format, arguments);                                                               \
        va_end(arguments);                                                                                             \
    }

ORVIX_WRITE_LOG_OUTPUT_AT(WriteLogOutput0, 0)
ORVIX_WRITE_LOG_OUTPUT_AT(WriteLogOutput1, 1)
ORVIX_WRITE_LOG_OUTPUT_AT(WriteLogOutput2, 2)
ORVIX_WRITE_LOG_OUTPUT_AT(WriteLogOutput3, 3)
ORVIX_WRITE_LOG_OUTPUT_AT(LogPrintf, kLogOutputLevelPrintf)

#undef ORVIX_WRITE_LOG_OUTPUT_AT

void LogPrintfV(const char* format, va_list arguments)
{
    WriteLogOutputV(kLogOutputLevelPrintf, format, arguments);
}

void LogPrintfV3(const char* format, va_list arguments)
{
    WriteLogOutputV(3, format, arguments);
}

void SetLogFile(const char* path)
{
    if (path == nullptr || path[0] == '\0' || std::strcmp(path, "-") == 0)
    {
        // Back to standard output; the stored path stays as it was. The file is closed so that
        // switching back and forth does not leave a stream and its descriptor open for good.
        if (g_LogFile != nullptr && g_LogFile != stdout)
            std::fclose(g_LogFile);
        g_LogFile = nullptr;
        return;
    }
    if (g_LogFile != nullptr && g_LogFile != stdout)
        std::fclose(g_LogFile);
    g_LogFile = nullptr;
    if (SetLogPath(path))
        g_LogFile = std::fopen(g_LogPath, "w");
}

FILE* GetLogFile()
{
    return g_LogFile != nullptr ? g_LogFile : stdout;
}

const char* GetLogPath()
{
    return g_HasLogPath ? g_LogPath : "";
}

bool HasLogPath()
{
    return g_HasLogPath;
}

bool SetLogPath(const char* path)
{
    ClearLogPath();
    if (path == nullptr)
        return false;
    const size_t length = std::strlen(path);
    if (length >= sizeof(g_LogPath))
        return false;
    std::memcpy(g_LogPath, path, length + 1);
    g_HasLogPath = true;
    return true;
}

void ClearLogPath()
{
    g_LogPath[0] = '\0';
    g_HasLogPath = false;
}

bool AddLogHandler(LogHandler handler)
{
    return g_LogHandlers.Register(handler);
}

void RemoveLogHandler(LogHandler handler)
{
    while (g_LogHandlers.Unregister(handler))
    {
    }
}

void BroadcastToLogHandlers(int32_t type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // Every sink consumes its own copy of the arguments.
    for (unsigned i = 0; i < g_LogHandlers.Count(); ++i)
    {
        va_list copy;
        va_copy(copy, arguments);
        g_LogHandlers.InvokeAt(i, type, format, copy);
        va_end(copy);
    }
    va_end(arguments);
}

void AttachCleanedLog(FILE* stream)
{
    g_CleanedLog = stream;
    AddLogHandler(&WriteToCleanedLog);
}

void CloseCleanedLog()
{
    if (g_CleanedLog != nullptr)
        std::fclose(g_CleanedLog);
    g_CleanedLog = nullptr;
}

FILE* GetCleanedLog()
{
    return g_CleanedLog;
}

void ReleaseLogState()
{
    g_LogHandlers.Clear();
    ClearLogPath();
}

void RestoreStandardOutput()
{
    std::fflush(stdout);
    if (g_SavedStandardOutput == -1)
        return;
    dup2(g_SavedStandardOutput, fileno(stdout));
    close(g_SavedStandardOutput);
    std::clearerr(stdout);
    std::fsetpos(stdout, &g_SavedStandardOutputPosition);
    g_SavedStandardOutput = -1;
}

void WriteToConsole(const char* characters, int32_t length)
{
    if (length <= 0)
        return;
    if (g_SavedStandardOutput != -1)
    {
        // Unchecked like every write of the log path: a lost console line is
        // not worth a message that would itself go to the console.
        ssize_t written = write(g_SavedStandardOutput, characters, static_cast<size_t>(length));
        (void)written;
        return;
    }
    std::fwrite(characters, 1, static_cast<size_t>(length), stdout);
    std::fflush(stdout);
}

void PrintTextInLines(const char* text, int32_t maximum)
{
    if (text == nullptr)
        return;
    if (maximum < 0)
        maximum = 1023;
    if (maximum == 0)
        return;
    const auto isLineBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* cursor = text;
    while (isLineBreak(*cursor))
        ++cursor;
    // Pieces that fit are copied so each is printed with "%s\n" like any
    // other line; longer ones are printed in place with a precision.
    char piece[1024];
    while (*cursor != '\0')
    {
        int32_t length = 0;
        while (length < maximum && cursor[length] != '\0' && !isLineBreak(cursor[length]))
            ++length;
        if (static_cast<size_t>(length) < sizeof(piece))
        {
            std::memcpy(piece, cursor, static_cast<size_t>(length));
            piece[length] = '\0';
            LogPrintf("%s\n", piece);
        }
        else
        {
            LogPrintf("%.*s\n", static_cast<int>(length), cursor);
        }
        cursor += length;
        while (isLineBreak(*cursor))
            ++cursor;
    }
}

void SetApplicationLauncher(ApplicationLauncher launcher)
{
    g_ApplicationLauncher = launcher;
}

ApplicationLauncher GetApplicationLauncher()
{
    return g_ApplicationLauncher;
}

void OpenLogFileInDefaultApplication()
{
    if (g_ApplicationLauncher == nullptr)
        return;
    const char* arguments[] = {GetLogPath()};
    g_ApplicationLauncher("xdg-open", arguments, 1);
}

const char* GetEnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const char* GetLogFileFromEnvironmentText()
{
    return GetEnvironmentText("ORVIX_LOG_FILE");
}

const char* GetCleanedLogFileFromEnvironmentText()
{
    return GetEnvironmentText("ORVIX_CLEANED_LOG_FILE");
}
