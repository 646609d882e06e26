#pragma once
// Managed exceptions made by class name with a formatted message (at most
// 5119 characters), and raised into the managed caller; a raise never returns.
#include <cstdarg>
#include <cstdint>

#include "Runtime/Core/EngineString.h"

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
[[noreturn]] void RaiseExceptionFromNameV(const char* nameSpace, const char* name, const char* format,
                                          va_list arguments);
[[noreturn]] void RaiseExceptionFromName(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The core library's exceptions the bindings make without raising them.
MonoException* NewNullReferenceException();
MonoException* NewNullReferenceExceptionWithMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* NewArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* NewInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* NewIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* NewArgumentNullException(const char* parameterName);

// Raised from the "System" namespace, or as named.
[[noreturn]] void RaiseSystemExceptionV(const char* name, const char* format, va_list arguments);
[[noreturn]] void RaiseArgumentNull(const char* parameterName);
[[noreturn]] void RaiseNotImplementedError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidCastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityError(const char* format, ...) __attribute__((format(printf, 1, 2)));
struct MonoString;
[[noreturn]] void RaiseObjectDisposed(MonoString* objectName, MonoString* message);

// Returns when the pointer is set; raises System.NullReferenceException
// with "(null)" otherwise.
void RaiseNullReferenceIfNull(const void* pointer);

// The file and line of the first "(at file:line)" frame; a text of at most 3
// characters, or without "(at " and a ":" after it, leaves both untouched.
void ExtractFileAndLineFromStackTrace(const char* stackTrace, int& line, EngineString& file);

// The text of one exception for the log. New records hold empty texts,
// error number 0 and line -1.
struct ManagedExceptionText
{
    ManagedExceptionText();
    EngineString message;
    EngineString processedStackTrace;
    EngineString rawStackTrace;
    int64_t errorNumber = 0;
    EngineString file;
    int32_t line = -1;
};

// The image of the manager's first loaded engine assembly, where the engine's
// own exception class lives; the manager sets it after each assembly load.
void SetEngineExceptionImage(MonoImage* image);
MonoImage* GetEngineExceptionImage();

// The texts come from the core table's "StackTraceUtility" methods. Without
// the extraction method the record is reset to its empty form; an
// exception raised by it is logged, naming its class, and the record stays
// as it was.
void ExtractManagedExceptionText(MonoException* exception, ManagedExceptionText& text);
// Nothing without the post-processing method.
void PostprocessManagedStackTrace(const char* stackTrace, EngineString& result);
