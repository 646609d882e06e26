#pragma once
// Managed exceptions made by class name with a formatted message (at most
// 5119 characters), and raised into the managed caller; a raise never returns.
#include <cstdarg>

struct MonoException;
struct MonoImage;

inline constexpr int kManagedExceptionMessageSize = 5120;

// From the core library, or from the given image; a class the image lacks
// gives System.Exception, since the runtime aborts on a missing class.
MonoException* NewExceptionFromNameV(const char* nameSpace, const char* name, const char* format, va_list arguments);
MonoException* NewExceptionFromImageV(MonoImage* image, const char* nameSpace, const char* name, const char* format,
                                      va_list arguments);
MonoException* NewExceptionFromImage(MonoImage* image, const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
[[noreturn]] void RaiseManagedException(MonoException* exception);
[[noreturn]] void RaiseExceptionFromNameV(const char* nameSpace, const char* name, const char* format, va_list arguments);
[[noreturn]] void RaiseExceptionFromName(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Returns when the pointer is set; raises System.NullReferenceException
// with "(null)" otherwise.
void RaiseNullReferenceIfNull(const void* pointer);

class EngineString;
// The file and line of the first "(at file:line)" frame; a text of at most 3
// characters, or without "(at " and a ":" after it, leaves both untouched.
void ExtractFileAndLineFromStackTrace(const char* stackTrace, int& line, EngineString& file);
