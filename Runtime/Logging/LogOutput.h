#pragma once
// The back end of the message path and the engine's console printing: one
// writer to the log file or, without one, standard output; the log file's
// choice; the text sinks that receive a cleaned copy of every message.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "Runtime/Logging/LogMessage.h"

// Writer levels seen by the output hook: 0 errors and exceptions, 1 asserts,
// 2 warnings, 3 log messages, 5 LogPrintf.
inline constexpr int32_t kLogOutputLevelPrintf = 5;

// Returning false swallows the write.
using LogOutputHook = bool (*)(int32_t level, const char* format, va_list arguments);
void SetLogOutputHook(LogOutputHook hook);
LogOutputHook GetLogOutputHook();

void WriteLogOutputV(int32_t level, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
void WriteLogOutput0(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLogOutput1(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLogOutput2(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLogOutput3(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintfV3(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// Null, "" and "-" keep standard output. Otherwise the path is stored and
// opened for writing; when it cannot be opened output stays on standard output
// and the stored path names the file that failed.
void SetLogFile(const char* path);
// The log file, or standard output when none is open.
FILE* GetLogFile();
// "" when none is stored.
const char* GetLogPath();
bool HasLogPath();
// Replaces the stored path without touching the stream; false (and the path
// cleared) when it is longer than any path the system can open.
bool SetLogPath(const char* path);
void ClearLogPath();

// A sink receives each message's cleaned text: its log type and a format with
// a fresh argument list.
using LogHandler = int64_t (*)(int32_t type, const char* format, va_list arguments);
// Refused, with the callback lists' message, when 65 sinks are attached.
bool AddLogHandler(LogHandler handler);
void RemoveLogHandler(LogHandler handler);
void BroadcastToLogHandlers(int32_t type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Makes the stream the cleaned log and attaches the sink that copies into it.
void AttachCleanedLog(FILE* stream);
void CloseCleanedLog();
FILE* GetCleanedLog();

// At shutdown: detaches every sink and forgets the log path; streams stay.
void ReleaseLogState();

// Declared with the message entry point: RestoreStandardOutput().
void WriteToConsole(const char* characters, int32_t length);

// Prints a long text line by line, pieces of at most maximum characters
// (-1 means 1023); empty lines are not printed.
void PrintTextInLines(const char* text, int32_t maximum = -1);

// Starts a program as a child without waiting; false when it did not start.
// Installed by the platform layer, which sits above the logging library.
using ApplicationLauncher = bool (*)(const char* program, const char* const* arguments, int32_t argumentCount);
void SetApplicationLauncher(ApplicationLauncher launcher);
ApplicationLauncher GetApplicationLauncher();
// Hands the stored log path to the desktop's default opener, "xdg-open".
void OpenLogFileInDefaultApplication();

// Environment texts, "" when unset or empty.
const char* GetEnvironmentText(const char* name);
const char* GetLogFileFromEnvironmentText();
const char* GetCleanedLogFileFromEnvironmentText();
