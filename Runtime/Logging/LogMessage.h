#pragma once

// The one entry point of every engine message, and the console printf.
// Both are allocation-free: they may be called from inside the memory manager
// while it reports that it is out of memory.

#include <cstdarg>
#include <cstdint>

// The mode word of a message; its bits decide the message's log type.
using LogModeFlags = uint32_t;

inline constexpr LogModeFlags kLogModeError = 0x1;
inline constexpr LogModeFlags kLogModeAssert = 0x2;
inline constexpr LogModeFlags kLogModeLog = 0x4;
inline constexpr LogModeFlags kLogModeSevere = 0x10;
inline constexpr LogModeFlags kLogModeAssetError = 0x40;
inline constexpr LogModeFlags kLogModeAssetWarning = 0x80;
inline constexpr LogModeFlags kLogModeScriptError = 0x100;
inline constexpr LogModeFlags kLogModeScriptWarning = 0x200;
inline constexpr LogModeFlags kLogModeScriptLog = 0x400;
inline constexpr LogModeFlags kLogModeScriptClassError = 0x800;
inline constexpr LogModeFlags kLogModeScriptClassWarning = 0x1000;
inline constexpr LogModeFlags kLogModeErrorBit13 = 0x2000;
inline constexpr LogModeFlags kLogModeFromScript = 0x4000;
inline constexpr LogModeFlags kLogModeCritical = 0x8000;
inline constexpr LogModeFlags kLogModeException = 0x20000;
inline constexpr LogModeFlags kLogModeNoStackTrace = 0x40000;
inline constexpr LogModeFlags kLogModeErrorBit20 = 0x100000;
inline constexpr LogModeFlags kLogModeScriptAssert = 0x200000;

// Reports one message. Engine code passes error number 0, an empty file, its
// own line and, unless it concerns an object, instance ID, identifier and extra 0.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, LogModeFlags mode,
                int32_t instanceID, int32_t identifier, int64_t extra);

// An engine assertion: LogMessage with mode kLogModeAssert; the third
// argument is not used.
void LogAssertMessage(const char* message, const char* file, int32_t unused, int32_t line);

// Does nothing; kept so that debug-only reports have one place to go.
void ReportDebugOnly(const char* message, const char* file, int32_t line);
// Always false in the player.
bool ShouldBreakIntoDebugger();

// Receives every printed message: its text with the stack trace appended
// (a newline and the trace, possibly empty), and the message's other arguments.
using LogForwardHook = void (*)(const char* text, int32_t errorNumber, const char* file, int32_t line,
                                LogModeFlags mode, int32_t instanceID, int32_t identifier, int64_t extra);

void SetLogForwardHook(LogForwardHook hook);
// Clears the hook only when it is the given one.
void ClearLogForwardHook(LogForwardHook hook);

// The stack-trace setting per message type: 0 "None", 1 "ScriptOnly",
// 2 "Full". Indices outside 0 to 5 are ignored by the setter and read as 0.
int32_t GetStackTraceLogType(int32_t index);
void SetStackTraceLogType(int32_t index, int32_t value);
void SetStackTraceLogTypeForAll(int32_t value);

// Undoes a redirection of standard output; with none in force it only flushes.
void RestoreStandardOutput();

// printf-style console text that is not a message.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintfV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
