#include "Runtime/Mono/ManagedExceptions.h"

#include <cstdio>
#include <cstdlib>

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
