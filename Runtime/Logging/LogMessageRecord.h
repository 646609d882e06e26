#pragma once
// One message on its way from the entry point to the log: its type, the
// per-type stack-trace setting, and the hooks a scripting layer may install.

#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/LogMessage.h"

enum LogMessageType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

inline constexpr LogModeFlags kLogModeExceptionClass = 0x20000;
inline constexpr LogModeFlags kLogModeErrorClass = 0x102951;
inline constexpr LogModeFlags kLogModeAssertClass = 0x200002;
inline constexpr LogModeFlags kLogModeWarningClass = 0x1280;

// First match wins, so an exception that is also an error is an exception.
constexpr LogMessageType GetLogMessageType(LogModeFlags mode)
{
    if (mode & kLogModeExceptionClass)
        return kLogTypeException;
    if (mode & kLogModeErrorClass)
        return kLogTypeError;
    if (mode & kLogModeAssertClass)
        return kLogTypeAssert;
    if (mode & kLogModeWarningClass)
        return kLogTypeWarning;
    return kLogTypeLog;
}

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

// One entry per message type and a sixth that no type selects.
inline constexpr int kStackTraceLogTypeEntryCount = 6;

// The record owns none of its texts; they outlive the call.
struct LogMessageRecord
{
    const char* message = "";
    // Travels with the message to listeners.
    const char* stackTrace = nullptr;
    // Written into the log output.
    const char* logStackTrace = nullptr;
    int32_t errorNumber = 0;
    const char* file = "";
    int32_t line = 0;
    LogModeFlags mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
    int64_t extra = 0;
    bool notify = true;

    // Attaches the stack traces that the type's setting asks for, then prints.
    void Dispatch() const;
    // Composes and emits the message with the stack traces it carries.
    void Print() const;
};

// Writable text handed to the stack-trace hook; always NUL-terminated.
struct LogTextBuffer
{
    char* text;
    size_t capacity;
};

// Fills both stack-trace texts and may replace file and line; consulted for
// types whose setting is "ScriptOnly".
using LogStackTraceHook = void (*)(const char* message, LogTextBuffer stackTrace, LogTextBuffer logStackTrace,
                                   int32_t errorNumber, LogTextBuffer file, int32_t& line, LogModeFlags mode,
                                   int32_t instanceID);
void SetLogStackTraceHook(LogStackTraceHook hook);

// Writes the native trace of the calling thread for types whose setting is
// "Full"; without one the log walks the stack itself.
using LogNativeStackTraceHook = void (*)(LogTextBuffer stackTrace);
void SetLogNativeStackTraceHook(LogNativeStackTraceHook hook);

using LogEventHook = void (*)(uint32_t value);
void SetLogEventHook(LogEventHook hook);
void CallLogEventHook(uint32_t value);

using LogQueryHook = int64_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
void SetLogQueryHook(LogQueryHook hook);
// 0 without a hook.
int64_t CallLogQueryHook(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f);

// Runtime clean-up resets every thread's message depth by re-creating the
// thread-local key; at process exit the key is deleted for good.
void ResetLogMessageDepthCounters();
void DeleteLogMessageDepthKey();
