#include "Runtime/Core/TextUtilities.h"

#include <cstring>
#include <string_view>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringComparison.h"

namespace
{
bool IsWhitespace(char c)
{
    return !IsNotWhitespace(c);
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool InCharacterSet(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

std::string_view View(const EngineString& text)
{
    return std::string_view(text.c_str(), text.size());
}

// Puts the working copy in place, keeping the target's label (the block
// changes hands when the labels agree, else the text is copied).
void PutInPlace(EngineString& target, EngineString& work)
{
    target = static_cast<EngineString&&>(work);
}

EngineString Concat(const char* first, size_t firstLength, const char* second, size_t secondLength)
{
    EngineString result(kMemString);
    result.reserve(firstLength + secondLength);
    result.append(first, firstLength);
    result.append(second, secondLength);
    return result;
}

template<typename IsSeparator>
void SplitWith(const EngineString& source, IsSeparator isSeparator, EngineStringVector& parts, int32_t limit)
{
    const char* text = source.c_str();
    const size_t length = source.size();
    size_t position = 0;
    while (limit != 1 && position < length)
    {
        size_t separator = position;
        while (separator < length && !isSeparator(text[separator]))
            ++separator;
        if (separator == length)
            break;
        if (separator > position)
        {
            parts.emplace_back(text + position, separator - position, source.GetMemoryLabel());
            --limit;
        }
        position = separator + 1;
    }
    if (position < length)
        parts.emplace_back(text + position, length - position, source.GetMemoryLabel());
}

void ReplaceAllWithLabel(EngineString& target, const EngineString& find, const EngineString& replacement,
                         uint64_t start, MemoryLabel workLabel)
{
    if (find.empty())
        return;
    const size_t length = target.size();
    if (find.size() == 1 && replacement.size() == 1)
    {
        char* text = target.GetMutableData();
        if (text == nullptr)
            return;
        for (size_t i = start; i < length; ++i)
            if (text[i] == find[0])
                text[i] = replacement[0];
        return;
    }
    EngineString work(workLabel);
    work.reserve(length);
    const std::string_view text = View(target);
    const std::string_view pattern = View(find);
    const size_t kept = start < length ? static_cast<size_t>(start) : length;
    work.append(text.data(), kept);
    size_t position = kept;
    for (size_t found = text.find(pattern, position); found != std::string_view::npos;
         found = text.find(pattern, position))
    {
        work.append(text.data() + position, found - position);
        work.append(replacement);
        position = found + pattern.size();
    }
    work.append(text.data() + position, length - position);
    PutInPlace(target, work);
}
} // namespace

EngineString ConcatCStrings(const char* first, const char* second)
{
    return Concat(first, std::strlen(first), second, std::strlen(second));
}

EngineString ConcatCStringAndString(const char* first, const EngineString& second)
{
    return Concat(first, std::strlen(first), second.c_str(), second.size());
}

EngineString ConcatStringAndCString(const EngineString& first, const char* second)
{
    return Concat(first.c_str(), first.size(), second, std::strlen(second));
}

EngineString TrimCharacters(const EngineString& source, const EngineString& set)
{
    const char* text = source.c_str();
    const char* characters = set.c_str();
    size_t first = 0;
    size_t end = source.size();
    while (first < end && InCharacterSet(text[first], characters))
        ++first;
    while (end > first && InCharacterSet(text[end - 1], characters))
        --end;
    if (first == end)
        return EngineString(kMemString);
    return EngineString(text + first, end - first, source.GetMemoryLabel());
}

EngineString RemoveWhitespace(const EngineString& source)
{
    const char* text = source.c_str();
    const size_t length = source.size();
    size_t first = 0;
    while (first < length && !IsWhitespace(text[first]))
        ++first;
    if (first == length)
        return source;
    EngineString work(kMemString);
    work.reserve(length);
    work.append(text, first);
    for (size_t i = first; i < length; ++i)
        if (!IsWhitespace(text[i]))
            work.push_back(text[i]);
    return work;
}

void EscapeNewlines(EngineString& text)
{
    static const char kEscaped[] = "\r\n\\";
    const char* begin = text.c_str();
    const char* found = std::strpbrk(begin, kEscaped);
    if (found == nullptr)
        return;
    const size_t length = text.size();
    EngineString work(kMemString);
    work.reserve(length + length / 16);
    const char* position = begin;
    for (; found != nullptr; found = std::strpbrk(position, kEscaped))
    {
        work.append(position, static_cast<size_t>(found - position));
        work.append(*found == '\n' ? "\\n" : *found == '\r' ? "\\r" : "\\\\", 2);
        position = found + 1;
    }
    // The scan stops at an embedded NUL; what follows it is copied unchanged.
    work.append(position, length - static_cast<size_t>(position - begin));
    PutInPlace(text, work);
}

void UnescapeNewlines(EngineString& text)
{
    const char* begin = text.c_str();
    const size_t length = text.size();
    if (std::memchr(begin, '\\', length) == nullptr)
        return;
    EngineString work(kMemString);
    work.reserve(length);
    size_t position = 0;
    while (position < length)
    {
        const char* backslash = static_cast<const char*>(std::memchr(begin + position, '\\', length - position));
        if (backslash == nullptr)
        {
            work.append(begin + position, length - position);
            break;
        }
        const size_t at = static_cast<size_t>(backslash - begin);
        work.append(begin + position, at - position);
        if (at + 1 == length)
        {
            work.push_back('\\');
            break;
        }
        const char next = begin[at + 1];
        if (next == '\\')
            work.push_back('\\');
        else if (next == 'n')
            work.push_back('\n');
        else if (next == 'r')
            work.push_back('\r');
        else if (next == '\0')
            work.append("\\\0", 2);
        else
            work.push_back(next);
        position = at + 2;
    }
    if (work.size() != length)
        PutInPlace(text, work);
}

void SplitString(const EngineString& source, char separator, EngineStringVector& parts, int32_t limit)
{
    SplitWith(
        source, [separator](char c) { return c == separator; }, parts, limit);
}

void SplitStringAtAny(const EngineString& source, const char* separators, EngineStringVector& parts, int32_t limit)
{
    SplitWith(
        source, [separators](char c) { return InCharacterSet(c, separators); }, parts, limit);
}

void SplitCommandLineString(const EngineString& commandLine, EngineStringVector& arguments)
{
    const char* text = commandLine.c_str();
    const size_t length = commandLine.size();
    const EngineString quote("\"", 1);
    const EngineString nothing;
    size_t i = 0;
    for (;;)
    {
        while (i < length && IsWhitespace(text[i]))
            ++i;
        if (i >= length)
            return;
        const size_t start = i;
        bool quoted = false;
        while (i < length && (quoted || !IsWhitespace(text[i])))
        {
            if (text[i] == '"')
                quoted = !quoted;
            ++i;
        }
        EngineString argument(text + start, i - start, kMemString);
        ReplaceAll(argument, quote, nothing);
        arguments.push_back(static_cast<EngineString&&>(argument));
    }
}

void ReplaceAll(EngineString& target, const EngineString& find, const EngineString& replacement, uint64_t start)
{
    ReplaceAllWithLabel(target, find, replacement, start, kMemString);
}

void ReplaceAllTemp(EngineString& target, const EngineString& find, const EngineString& replacement, uint64_t start)
{
    ReplaceAllWithLabel(target, find, replacement, start, kMemTempAlloc);
}

bool HasUrlScheme(const EngineString& text)
{
    const char* p = text.c_str();
    if (!IsAsciiLetter(p[0]))
        return false;
    size_t i = 1;
    while (IsAsciiLetter(p[i]))
        ++i;
    return p[i] == ':' && p[i + 1] == '/' && p[i + 2] == '/';
}

bool IsAsciiUtf16(const uint16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

bool Utf16ToAsciiIfPossible(char* output, const uint16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (units[i] >= 128)
            return false;
        output[i] = static_cast<char>(units[i]);
    }
    return true;
}

void NarrowUtf16ToBytes(char* output, const uint16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<char>(units[i] & 0xFF);
}

void FillWithPattern32(void* output, uint32_t pattern, size_t byteCount)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &pattern, 4);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = bytes[i & 3];
}
