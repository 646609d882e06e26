#include "Runtime/Logging/LogMessage.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogMessageCallbacks.h"
#include "Runtime/Logging/LogMessageRecord.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Logging/NativeStackTrace.h"
#include "Runtime/Player/MainThreadID.h"

namespace
{
// Stack-trace texts and composed lines live on the logging thread's stack:
// the message path must work while the memory manager is out of memory.
constexpr size_t kStackTraceCapacity = 8192;
constexpr size_t kFileCapacity = 1024;
constexpr size_t kComposedCapacity = 8192;

// Read without synchronisation like the hooks: changed by start-up code,
// settings and script bindings.
int32_t g_StackTraceLogTypes[kStackTraceLogTypeEntryCount] = {
    kStackTraceLogScriptOnly, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
    kStackTraceLogNone,       kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
};

LogStackTraceHook g_StackTraceHook = nullptr;
// Read by every logging thread.
std::atomic<LogNativeStackTraceHook> g_NativeStackTraceHook{nullptr};
LogForwardHook g_ForwardHook = nullptr;
LogEventHook g_EventHook = nullptr;
LogQueryHook g_QueryHook = nullptr;

constinit LogMessageCallbackList g_LogMessageCallbacks;

// The number of Print calls active on each thread, kept in a thread-local key
// so that runtime clean-up can reset every thread at once by re-creating it.
pthread_key_t g_DepthKey;
pthread_once_t g_DepthKeyOnce = PTHREAD_ONCE_INIT;
bool g_DepthKeyDeleted = false;

void CreateDepthKey()
{
    pthread_key_create(&g_DepthKey, nullptr);
}

pthread_key_t DepthKey()
{
    pthread_once(&g_DepthKeyOnce, CreateDepthKey);
    return g_DepthKey;
}

// Created during static initialisation, before any engine thread logs.
const pthread_key_t g_DepthKeyAtStartup = DepthKey();

intptr_t GetDepth()
{
    if (g_DepthKeyDeleted)
        return 0;
    return reinterpret_cast<intptr_t>(pthread_getspecific(DepthKey()));
}

void SetDepth(intptr_t depth)
{
    if (g_DepthKeyDeleted)
        return;
    pthread_setspecific(DepthKey(), reinterpret_cast<void*>(depth));
}

// Copies up to capacity - 1 bytes; false when the text was cut.
bool CopyText(char* destination, size_t capacity, const char* text)
{
    const size_t length = std::strlen(text);
    const size_t copied = length < capacity ? length : capacity - 1;
    std::memcpy(destination, text, copied);
    destination[copied] = '\0';
    return copied == length;
}

// prefix + text + (when trace is non-null) a newline and the trace; false
// when it does not fit, so the caller can print the parts unjoined.
bool ComposeText(char* destination, size_t capacity, const char* prefix, const char* text, const char* trace)
{
    const int length = trace != nullptr ? std::snprintf(destination, capacity, "%s%s\n%s", prefix, text, trace)
                                        : std::snprintf(destination, capacity, "%s%s", prefix, text);
    return length >= 0 && static_cast<size_t>(length) < capacity;
}

void NotifyLogMessageCallbacks(const LogMessageRecord& record, LogMessageType type)
{
    const bool isMainThread = IsMainThread();
    g_LogMessageCallbacks.Invoke(record, type, isMainThread);
}

void FeedLogHandlers(const LogMessageRecord& record, LogMessageType type)
{
    if (record.errorNumber != 0)
    {
        BroadcastToLogHandlers(type, "%s (Error: %d)\n\n", record.message, record.errorNumber);
        return;
    }
    if (type == kLogTypeAssert)
    {
        char text[kComposedCapacity];
        if (ComposeText(text, sizeof(text), "Assertion failed: ", record.message, record.stackTrace))
            BroadcastToLogHandlers(type, "%s\n\n", text);
        else if (record.stackTrace != nullptr)
            BroadcastToLogHandlers(type, "Assertion failed: %s\n%s\n\n", record.message, record.stackTrace);
        else
            BroadcastToLogHandlers(type, "Assertion failed: %s\n\n", record.message);
        return;
    }
    BroadcastToLogHandlers(type, "%s\n\n", record.message);
}

// The writer front end of the mode: log messages first, then warnings, then
// asserts, then everything else.
void (*SelectWriter(LogModeFlags mode))(const char*, ...)
{
    if (mode & (kLogModeLog | kLogModeScriptLog))
        return &WriteLogOutput3;
    if (mode & (kLogModeAssetWarning | kLogModeScriptWarning))
        return &WriteLogOutput2;
    if (mode & kLogModeAssertClass)
        return &WriteLogOutput1;
    return &WriteLogOutput0;
}

void WriteRecord(const LogMessageRecord& record, LogMessageType type)
{
    void (*write)(const char*, ...) = SelectWriter(record.mode);
    const bool withSuffix = GetStackTraceLogType(type) != kStackTraceLogNone ||
                            (record.mode & (kLogModeScriptError | kLogModeScriptWarning)) != 0;
    if (!withSuffix)
    {
        write("%s\n", record.message);
        return;
    }

    char errorText[128] = "";
    if (record.errorNumber != 0)
        std::snprintf(errorText, sizeof(errorText), "Error: %i ", record.errorNumber);

    // Printed from its parts, so no length needs a joining buffer. A record
    // without a trace (one a caller built and printed) gets none.
    const char* trace = record.logStackTrace;
    const bool multiline = trace != nullptr || std::strchr(record.message, '\n') != nullptr;
    write("%s%s%s %s(%sFilename: %s Line: %i)%s", record.message, trace != nullptr ? "\n" : "",
          trace != nullptr ? trace : "", multiline ? "\n" : "", errorText, record.file, record.line,
          multiline ? "\n\n" : "\n");
}

void Forward(const LogMessageRecord& record)
{
    if (g_ForwardHook == nullptr)
        return;
    // The forwarded copy is cut when it does not fit; it is the one text of
    // the path that must be joined.
    char text[kComposedCapacity];
    ComposeText(text, sizeof(text), "", record.message, record.stackTrace);
    g_ForwardHook(text, record.errorNumber, record.file, record.line, record.mode, record.instanceID, record.identifier,
                  record.extra);
}
} // namespace

LogMessageCallbackList& GetLogMessageCallbacks()
{
    return g_LogMessageCallbacks;
}

void LogMessageRecord::Dispatch() const
{
    LogMessageRecord record = *this;
    // Only the terminators are set: zeroing 17 KB cost more than most
    // messages. A stack-trace hook still gets zeroed buffers.
    char stackTraceText[kStackTraceCapacity];
    char logStackTraceText[kStackTraceCapacity];
    char fileText[kFileCapacity];
    stackTraceText[0] = '\0';
    logStackTraceText[0] = '\0';
    fileText[0] = '\0';
    const LogMessageType type = GetLogMessageType(mode);

    if ((mode & kLogModeNoStackTrace) == 0)
    {
        const int32_t setting = GetStackTraceLogType(type);
        if (setting == kStackTraceLogScriptOnly && g_StackTraceHook != nullptr)
        {
            std::memset(stackTraceText, 0, sizeof(stackTraceText));
            std::memset(logStackTraceText, 0, sizeof(logStackTraceText));
            std::memset(fileText, 0, sizeof(fileText));
            CopyText(fileText, sizeof(fileText), file != nullptr ? file : "");
            g_StackTraceHook(message, LogTextBuffer{stackTraceText, sizeof(stackTraceText)},
                             LogTextBuffer{logStackTraceText, sizeof(logStackTraceText)}, errorNumber,
                             LogTextBuffer{fileText, sizeof(fileText)}, record.line, mode, instanceID);
            // A hook may leave any buffer unterminated at its very end.
            stackTraceText[sizeof(stackTraceText) - 1] = '\0';
            logStackTraceText[sizeof(logStackTraceText) - 1] = '\0';
            fileText[sizeof(fileText) - 1] = '\0';
            record.file = fileText;
        }
        else if (setting == kStackTraceLogFull)
        {
            // One trace serves both texts.
            if (LogNativeStackTraceHook native = g_NativeStackTraceHook.load(std::memory_order_acquire))
            {
                native(LogTextBuffer{stackTraceText, sizeof(stackTraceText)});
                stackTraceText[sizeof(stackTraceText) - 1] = '\0';
            }
            else
            {
                CaptureNativeStackTrace(stackTraceText, sizeof(stackTraceText), 0);
            }
            std::memcpy(logStackTraceText, stackTraceText, std::strlen(stackTraceText) + 1);
        }
    }
    record.stackTrace = stackTraceText;
    record.logStackTrace = logStackTraceText;
    record.Print();
}

void LogMessageRecord::Print() const
{
    const LogMessageType type = GetLogMessageType(mode);
    const intptr_t depth = GetDepth();
    // One level of re-entry (a callback or sink that logs) is printed; what
    // that logs in turn is dropped, so a logging callback cannot recurse.
    if (depth > 1)
        return;
    SetDepth(depth + 1);

    LogMessageRecord record = *this;
    if (record.message == nullptr)
        record.message = "";
    if (record.file == nullptr)
        record.file = "";

    if (record.notify)
        NotifyLogMessageCallbacks(record, type);
    FeedLogHandlers(record, type);
    WriteRecord(record, type);
    Forward(record);

    SetDepth(depth);
}

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, LogModeFlags mode,
                int32_t instanceID, int32_t identifier, int64_t extra)
{
    LogMessageRecord record;
    record.message = message != nullptr ? message : "";
    record.stackTrace = "";
    record.logStackTrace = "";
    record.errorNumber = errorNumber;
    record.file = file != nullptr ? file : "";
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    record.identifier = identifier;
    record.extra = extra;
    record.notify = true;
    record.Dispatch();
}

void LogAssertMessage(const char* message, const char* file, int32_t unused, int32_t line)
{
    (void)unused;
    LogMessage(message, 0, file, line, kLogModeAssert, 0, 0, 0);
}

void ReportDebugOnly(const char* message, const char* file, int32_t line)
{
    (void)message;
    (void)file;
    (void)line;
}

bool ShouldBreakIntoDebugger()
{
    return false;
}

int32_t GetStackTraceLogType(int32_t index)
{
    // Scripts set entries, so the index is checked.
    if (index < 0 || index >= kStackTraceLogTypeEntryCount)
        return kStackTraceLogNone;
    return g_StackTraceLogTypes[index];
}

void SetStackTraceLogType(int32_t index, int32_t value)
{
    if (index < 0 || index >= kStackTraceLogTypeEntryCount)
        return;
    g_StackTraceLogTypes[index] = value;
}

void SetStackTraceLogTypeForAll(int32_t value)
{
    for (int32_t& entry : g_StackTraceLogTypes)
        entry = value;
}

void SetLogStackTraceHook(LogStackTraceHook hook)
{
    g_StackTraceHook = hook;
}

void SetLogNativeStackTraceHook(LogNativeStackTraceHook hook)
{
    g_NativeStackTraceHook.store(hook, std::memory_order_release);
}

void SetLogForwardHook(LogForwardHook hook)
{
    g_ForwardHook = hook;
}

void ClearLogForwardHook(LogForwardHook hook)
{
    if (g_ForwardHook == hook)
        g_ForwardHook = nullptr;
}

void SetLogEventHook(LogEventHook hook)
{
    g_EventHook = hook;
}

void CallLogEventHook(uint32_t value)
{
    if (g_EventHook != nullptr)
        g_EventHook(value);
}

void SetLogQueryHook(LogQueryHook hook)
{
    g_QueryHook = hook;
}

int64_t CallLogQueryHook(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f)
{
    return g_QueryHook != nullptr ? g_QueryHook(a, b, c, d, e, f) : 0;
}

void ResetLogMessageDepthCounters()
{
    if (g_DepthKeyDeleted)
        return;
    pthread_key_delete(DepthKey());
    pthread_key_create(&g_DepthKey, nullptr);
}

void DeleteLogMessageDepthKey()
{
    if (g_DepthKeyDeleted)
        return;
    g_DepthKeyDeleted = true;
    pthread_key_delete(DepthKey());
}
