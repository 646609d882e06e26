#include "Runtime/Mono/ManagedStrings.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Core/UtfConversion.h"
#include "Runtime/Mono/MonoApiTable.h"

namespace
{
constexpr int kFastPathUnits = 256;
constexpr int kMonoTypeString = 14;

ManagedStringRef AsRef(MonoString* string)
{
    return reinterpret_cast<ManagedStringRef>(string);
}

// A null answer means text the runtime would not take.
ManagedStringRef OrNewEmpty(MonoString* string)
{
    return string != nullptr ? AsRef(string) : AsRef(GetMonoApi().mono_string_new_wrapper(""));
}

ManagedStringRef SharedEmpty()
{
    return AsRef(GetMonoApi().mono_orvix_string_empty_wrapper());
}

EngineString FromRuntime(ManagedStringRef string, MemoryLabel label)
{
    MonoApiTable& mono = GetMonoApi();
    EngineString output(label);
    if (mono.mono_string_to_utf8 == nullptr)
    {
        // No runtime loaded (tests of the layout alone): convert here.
        Utf16ToEngineString(string->characters, size_t(string->length), output);
        return output;
    }
    char* text = mono.mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    if (text != nullptr)
    {
        output.append(text);
        mono.mono_orvix_g_free(text);
    }
    return output;
}
} // namespace

ManagedStringRef NewManagedStringInRuntime(const char* text, int32_t byteLength)
{
    // The first byte decides, whatever the length says.
    if (text[0] == '\0')
        return SharedEmpty();
    MonoApiTable& mono = GetMonoApi();
    return OrNewEmpty(mono.mono_string_new_len(mono.mono_domain_get(), text, uint32_t(byteLength)));
}

ManagedStringRef NewManagedStringUTF16(const uint16_t* text)
{
    if (text[0] == 0)
        return SharedEmpty();
    return OrNewEmpty(GetMonoApi().mono_string_from_utf16(text));
}

ManagedStringRef NewManagedStringFormat(const char* format, ...)
{
    char buffer[5120];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return AsRef(GetMonoApi().mono_string_new_wrapper(buffer));
}

ManagedStringRef SetToNewEmptyManagedString(ManagedStringRef& output)
{
    output = AsRef(GetMonoApi().mono_string_new_wrapper(""));
    return output;
}

int GetManagedStringLength(ManagedStringRef string)
{
    return string != nullptr ? string->length : 0;
}

const uint16_t* GetManagedStringChars(ManagedStringRef string)
{
    return string->characters;
}

EngineString ReadManagedString(ManagedStringRef string, MemoryLabel label)
{
    if (string == nullptr)
        return EngineString(label);
    const int length = string->length;
    if (length <= kFastPathUnits)
    {
        char ascii[kFastPathUnits];
        int i = 0;
        for (; i < length && string->characters[i] < 0x80; ++i)
            ascii[i] = char(string->characters[i]);
        if (i == length)
            return EngineString(ascii, size_t(length), label);
    }
    return FromRuntime(string, label);
}

EngineString EngineStringFromManagedObject(MonoObject* object)
{
    if (object == nullptr)
        return EngineString();
    MonoApiTable& mono = GetMonoApi();
    MonoType* type = mono.mono_class_get_type(mono.mono_object_get_class(object));
    if (mono.mono_type_get_type(type) != kMonoTypeString)
        return EngineString();
    return FromRuntime(reinterpret_cast<ManagedStringRef>(object), kMemString);
}
