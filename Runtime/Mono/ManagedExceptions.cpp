#include "Runtime/Mono/ManagedExceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/EngineString.h"

#include "Runtime/Mono/MonoApiTable.h"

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
