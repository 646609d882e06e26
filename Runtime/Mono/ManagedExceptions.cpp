#include "Runtime/Mono/ManagedExceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/EngineString.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

MonoException* NewExceptionFromImageV(MonoImage* image, const char* nameSpace, const char* name, const char* format,
                                      va_list arguments)
{
    char message[kManagedExceptionMessageSize];
    std::vsnprintf(message, sizeof(message), format, arguments);
    MonoApiTable& mono = GetMonoApi();
    if (image == nullptr || mono.mono_class_from_name(image, nameSpace, name) == nullptr)
    {
        image = mono.mono_get_corlib();
        nameSpace = "System";
        name = "Exception";
    }
    return mono.mono_exception_from_name_msg(image, nameSpace, name, message);
}

MonoException* NewExceptionFromNameV(const char* nameSpace, const char* name, const char* format, va_list arguments)
{
    return NewExceptionFromImageV(GetMonoApi().mono_get_corlib(), nameSpace, name, format, arguments);
}

MonoException* NewExceptionFromImage(MonoImage* image, const char* nameSpace, const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    MonoException* exception = NewExceptionFromImageV(image, nameSpace, name, format, arguments);
    va_end(arguments);
    return exception;
}

void RaiseManagedException(MonoException* exception)
{
    GetMonoApi().mono_raise_exception(exception);
    // The runtime's raise unwinds into the managed caller and never returns.
    std::abort();
}

void RaiseExceptionFromNameV(const char* nameSpace, const char* name, const char* format, va_list arguments)
{
    RaiseManagedException(NewExceptionFromNameV(nameSpace, name, format, arguments));
}

void RaiseExceptionFromName(const char* nameSpace, const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseExceptionFromNameV(nameSpace, name, format, arguments);
}

namespace
{
MonoException* NewSystemExceptionV(const char* name, const char* format, va_list arguments)
{
    return NewExceptionFromNameV("System", name, format, arguments);
}
} // namespace

#define ORVIX_NEW_SYSTEM_EXCEPTION(function, className)                                                               \
    MonoException* function(const char* format, ...)                                                                  \
    {                                                                                                                 \
        va_list arguments;                                                                                            \
        va_start(arguments, format);                                                                                  \
        MonoException* exception = NewSystemExceptionV(className, format, arguments);                                 \
        va_end(arguments);                                                                                            \
        return exception;                                                                                             \
    }
ORVIX_NEW_SYSTEM_EXCEPTION(NewNullReferenceExceptionWithMessage, "NullReferenceException")
ORVIX_NEW_SYSTEM_EXCEPTION(NewArgumentException, "ArgumentException")
ORVIX_NEW_SYSTEM_EXCEPTION(NewInvalidOperationException, "InvalidOperationException")
ORVIX_NEW_SYSTEM_EXCEPTION(NewIndexOutOfRangeException, "IndexOutOfRangeException")
#undef ORVIX_NEW_SYSTEM_EXCEPTION

MonoException* NewNullReferenceException()
{
    MonoApiTable& mono = GetMonoApi();
    return mono.mono_exception_from_name_msg(mono.mono_get_corlib(), "System", "NullReferenceException", "");
}

MonoException* NewArgumentNullException(const char* parameterName)
{
    return GetMonoApi().mono_get_exception_argument_null(parameterName);
}

void RaiseSystemExceptionV(const char* name, const char* format, va_list arguments)
{
    RaiseManagedException(NewSystemExceptionV(name, format, arguments));
}

void RaiseArgumentNull(const char* parameterName)
{
    RaiseManagedException(NewArgumentNullException(parameterName));
}

#define ORVIX_RAISE_EXCEPTION(function, nameSpace, className)                                                         \
    void function(const char* format, ...)                                                                            \
    {                                                                                                                 \
        va_list arguments;                                                                                            \
        va_start(arguments, format);                                                                                  \
        RaiseExceptionFromNameV(nameSpace, className, format, arguments);                                             \
    }
ORVIX_RAISE_EXCEPTION(RaiseNotImplementedError, "System", "NotImplementedException")
ORVIX_RAISE_EXCEPTION(RaiseInvalidCastError, "System", "InvalidCastException")
ORVIX_RAISE_EXCEPTION(RaiseSecurityError, "System.Security", "SecurityException")
#undef ORVIX_RAISE_EXCEPTION

void RaiseObjectDisposed(MonoString* objectName, MonoString* message)
{
    MonoApiTable& mono = GetMonoApi();
    RaiseManagedException(mono.mono_exception_from_name_two_strings(mono.mono_get_corlib(), "System",
                                                                    "ObjectDisposedException", objectName, message));
}

ManagedExceptionText::ManagedExceptionText()
    : message(kMemString), processedStackTrace(kMemString), rawStackTrace(kMemString), file(kMemString)
{
}

namespace
{
// Written by the main thread between assembly loads, when no managed code runs.
MonoImage* g_EngineExceptionImage = nullptr;
} // namespace

void SetEngineExceptionImage(MonoImage* image)
{
    g_EngineExceptionImage = image;
}

MonoImage* GetEngineExceptionImage()
{
    return g_EngineExceptionImage;
}

void PostprocessManagedStackTrace(const char* stackTrace, EngineString& result)
{
    if (GetCoreManagedClasses().stackTraceUtilityPostprocessStacktrace == nullptr)
        return;
    ScriptingException* exception = nullptr;
    result = CoreInvoker::StackTraceUtilityPostprocessStacktrace(EngineString(stackTrace), true, &exception);
}

void ExtractManagedExceptionText(MonoException* exception, ManagedExceptionText& text)
{
    ManagedObjectRef message = nullptr;
    ManagedObjectRef stackTrace = nullptr;
    ScriptingException* raised = nullptr;
    CoreInvoker::StackTraceUtilityExtractStringFromExceptionInternal(reinterpret_cast<ManagedObjectRef>(exception),
                                                                     &message, &stackTrace, &raised);
    if (raised != nullptr)
    {
        char error[512];
        std::snprintf(error, sizeof error,
                      "Couldn't extract exception string from exception (another exception of class '%s' was "
                      "thrown while processing the stack trace)",
                      GetManagedClassName(GetManagedObjectMonoClass(reinterpret_cast<ManagedObjectRef>(raised))));
        LogMessage(error, 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    ManagedExceptionText result;
    EngineStringFromManagedRef(result.message, reinterpret_cast<ManagedStringRef>(message));
    EngineStringFromManagedRef(result.rawStackTrace, reinterpret_cast<ManagedStringRef>(stackTrace));
    if (!result.rawStackTrace.empty())
    {
        PostprocessManagedStackTrace(result.rawStackTrace.c_str(), result.processedStackTrace);
        ExtractFileAndLineFromStackTrace(result.processedStackTrace.c_str(), result.line, result.file);
    }
    text = result;
}

void RaiseNullReferenceIfNull(const void* pointer)
{
    if (pointer == nullptr)
        RaiseExceptionFromName("System", "NullReferenceException", "%s", "(null)");
}

void ExtractFileAndLineFromStackTrace(const char* stackTrace, int& line, EngineString& file)
{
    if (stackTrace == nullptr || std::strlen(stackTrace) <= 3)
        return;
    const char* at = std::strstr(stackTrace, "(at ");
    if (at == nullptr)
        return;
    const char* fileStart = at + 4;
    const char* colon = std::strchr(fileStart, ':');
    if (colon == nullptr)
        return;
    EngineString path;
    for (const char* c = fileStart; c < colon; ++c)
        path += *c == '\\' ? '/' : *c;
    file = path;
    line = int(std::strtol(colon + 1, nullptr, 10));
}
