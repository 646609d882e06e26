#include "Runtime/Core/StringFormatting.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kIndexedArgStackBuffer = 2000;

EngineString VPrintfWithLabel(MemoryLabel label, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

EngineString VPrintfWithLabel(MemoryLabel label, const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    va_list copy;
    va_copy(copy, arguments);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (written < 0)
        buffer[0] = '\0';
    return EngineString(buffer, std::strlen(buffer), label);
}

class OutputCounter
{
public:
    explicit OutputCounter(char* output) : m_Output(output) {}

    void Put(char c)
    {
        if (m_Output != nullptr)
            m_Output[m_Count] = c;
        ++m_Count;
    }
    void Put(const char* text, size_t length)
    {
        if (m_Output != nullptr && length != 0)
            std::memcpy(m_Output + m_Count, text, length);
        m_Count += length;
    }
    void Finish()
    {
        if (m_Output != nullptr)
            m_Output[m_Count] = '\0';
    }
    size_t GetCount() const { return m_Count; }

private:
    char* m_Output;
    size_t m_Count = 0;
};

// Index of the placeholder's closing brace, or of the NUL when there is none.
size_t FindClosingBrace(const char* pattern, size_t from)
{
    while (pattern[from] != '\0' && pattern[from] != '}')
        ++from;
    return from;
}
} // namespace

EngineString VPrintfToString(const char* format, va_list arguments)
{
    return VPrintfWithLabel(kMemString, format, arguments);
}

EngineString PrintfToString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = VPrintfWithLabel(kMemString, format, arguments);
    va_end(arguments);
    return result;
}

EngineString PrintfToTempString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = VPrintfWithLabel(kMemTempAlloc, format, arguments);
    va_end(arguments);
    return result;
}

EngineString FormatBytes(int64_t size)
{
    constexpr double kPerUnit = 1.0 / 1024.0;
    if (size < 0)
        return EngineString("Unknown");
    if (size < 512)
        return PrintfToTempString("%ld B", static_cast<long>(size));
    if (size < 512 * 1024)
        return PrintfToTempString("%01.1f KB", static_cast<double>(size) * kPerUnit);
    if (size < 512 * 1024 * 1024)
        return PrintfToTempString("%01.1f MB", static_cast<double>(size >> 10) * kPerUnit);
    return PrintfToTempString("%01.2f GB", static_cast<double>(size >> 20) * kPerUnit);
}

void SubstituteIndexedArgs(const char* pattern, IndexedArgList& arguments, char* output)
{
    OutputCounter out(output);
    size_t i = 0;
    while (pattern[i] != '\0')
    {
        const char c = pattern[i];
        if (c == '{' && pattern[i + 1] == '{')
        {
            out.Put('{');
            i += 2;
        }
        else if (c == '}' && pattern[i + 1] == '}')
        {
            out.Put('}');
            i += 2;
        }
        else if (c == '{')
        {
            const char next = pattern[i + 1];
            const size_t close = FindClosingBrace(pattern, i + 1);
            if (next >= '0' && next <= '9' && next - '0' < arguments.count)
            {
                // Only one digit counts: "{0:x}" and "{12}" pick arguments 0 and 1.
                const int index = next - '0';
                out.Put(arguments.texts[index], static_cast<size_t>(arguments.lengths[index]));
            }
            else if (next >= '0' && next <= '9')
            {
                // No such argument: the placeholder stays visible, closed.
                out.Put(pattern + i, close - i);
                out.Put('}');
            }
            i = pattern[close] == '}' ? close + 1 : close;
        }
        else
        {
            out.Put(c);
            ++i;
        }
    }
    out.Finish();
    arguments.requiredSize = out.GetCount() + 1;
}

EngineString FormatWithIndexedArgs(const char* pattern, ...)
{
    IndexedArgList arguments{};
    va_list list;
    va_start(list, pattern);
    while (arguments.count < kMaxIndexedArgs)
    {
        const char* text = va_arg(list, const char*);
        if (text == nullptr)
            break;
        arguments.texts[arguments.count] = text;
        arguments.lengths[arguments.count] = std::strlen(text);
        ++arguments.count;
    }
    va_end(list);

    SubstituteIndexedArgs(pattern, arguments, nullptr);
    if (arguments.count == 0)
        return EngineString(pattern);

    const size_t required = static_cast<size_t>(arguments.requiredSize);
    char stackBuffer[kIndexedArgStackBuffer];
    char* buffer = stackBuffer;
    if (required >= kIndexedArgStackBuffer)
    {
        buffer = static_cast<char*>(AllocateMemory(required, 1, kMemTempAlloc, 0, "", __LINE__));
        if (buffer == nullptr)
            return EngineString(kMemString);
    }
    SubstituteIndexedArgs(pattern, arguments, buffer);
    EngineString result(buffer, required - 1, kMemString);
    if (buffer != stackBuffer)
        FreeMemory(buffer, kMemTempAlloc);
    return result;
}

int VFormatToBuffer(char* buffer, int32_t size, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int written = std::vsnprintf(buffer, size > 0 ? static_cast<size_t>(size) : 0, format, copy);
    va_end(copy);
    return written;
}

int FormatToBuffer(char* buffer, int32_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = VFormatToBuffer(buffer, size, format, arguments);
    va_end(arguments);
    return written;
}

int FormattedLength(const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return length < 0 ? -1 : length;
}
