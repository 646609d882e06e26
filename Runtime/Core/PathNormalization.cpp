#include "Runtime/Core/PathNormalization.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Aliased replacements below this size are staged on the stack.
constexpr size_t kStackReplaceLimit = 2000;

bool StartsWith(const EngineString& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && std::memcmp(text.c_str(), prefix, length) == 0;
}

void RemovePrefix(EngineString& text, size_t count)
{
    if (count > text.size())
        count = text.size();
    ReplaceRange(text, 0, count, nullptr, 0);
}

// Removes the root before the separator that follows it (p - 1 characters).
void RemoveRootEndingBefore(EngineString& text, size_t position)
{
    RemovePrefix(text, position - 1);
}

bool IsDotComponent(const EngineString& component)
{
    return component.size() == 1 && component[0] == '.';
}

bool IsDotDotComponent(const EngineString& component)
{
    return component.size() == 2 && component[0] == '.' && component[1] == '.';
}
} // namespace

bool ReplaceRange(EngineString& string, size_t position, size_t count, const char* bytes, size_t length)
{
    if (!string.EnsureOwned())
        return false;
    const size_t oldLength = string.size();
    if (position > oldLength)
        position = oldLength;
    if (count > oldLength - position)
        count = oldLength - position;

    // Bytes from our own text (its NUL included) move while we shift the tail.
    char stackCopy[kStackReplaceLimit];
    char* heapCopy = nullptr;
    const char* own = string.c_str();
    if (length != 0 && bytes >= own && bytes <= own + oldLength)
    {
        char* staging = stackCopy;
        if (length >= kStackReplaceLimit)
        {
            heapCopy = static_cast<char*>(AllocateMemory(length, 1, kMemTempAlloc));
            if (heapCopy == nullptr)
                return false;
            staging = heapCopy;
        }
        std::memcpy(staging, bytes, length);
        bytes = staging;
    }

    const size_t tail = oldLength - position - count;
    const size_t newLength = oldLength + length - count;
    bool ok = true;
    if (length < count)
    {
        char* data = string.GetMutableData();
        std::memmove(data + position + length, data + position + count, tail);
    }
    if (newLength > string.capacity())
    {
        const size_t doubled = 2 * string.capacity();
        ok = string.reserve(doubled > newLength ? doubled : newLength);
    }
    if (ok)
    {
        string.resize(newLength);
        char* data = string.GetMutableData();
        if (length > count)
            std::memmove(data + position + length, data + position + count, tail);
        if (length != 0)
            std::memcpy(data + position, bytes, length);
    }
    if (heapCopy != nullptr)
        FreeMemory(heapCopy, kMemTempAlloc);
    return ok;
}

size_t PositionAfterNthSeparator(const EngineString& path, size_t start, size_t n)
{
    if (n == 0 || start >= path.size())
        return start;
    size_t found = 0;
    size_t after = start;
    for (size_t i = start; i < path.size(); ++i)
    {
        if (path[i] == '/')
        {
            after = i + 1;
            if (++found == n)
                break;
        }
    }
    return after;
}

EngineString StripPathRoot(const EngineString& path)
{
    EngineString text(path.c_str(), path.size(), path.GetMemoryLabel());
    ConvertBackslashesToSlashes(text);

    if (StartsWith(text, "//?/"))
    {
        const bool unc = text.size() >= 8 && std::memcmp(text.c_str() + 4, "UNC/", 4) == 0;
        const bool colon = text.size() > 4 && std::memchr(text.c_str() + 4, ':', text.size() - 4) != nullptr;
        RemoveRootEndingBefore(text, PositionAfterNthSeparator(text, unc ? 9 : 5, colon ? 1 : 2));
    }
    if (StartsWith(text, "//./"))
        RemoveRootEndingBefore(text, PositionAfterNthSeparator(text, 5, 1));
    if (StartsWith(text, "//"))
        RemoveRootEndingBefore(text, PositionAfterNthSeparator(text, 3, 2));
    const char* colon = static_cast<const char*>(std::memchr(text.c_str(), ':', text.size()));
    if (colon != nullptr)
        RemovePrefix(text, static_cast<size_t>(colon - text.c_str()) + 1);
    return text;
}

EngineString ResolveDotSegments(const EngineString& path, bool relative)
{
    const MemoryLabel label = path.GetMemoryLabel();
    EngineString text(path.c_str(), path.size(), label);
    ConvertBackslashesToSlashes(text);
    if (text.empty())
        return text;

    const bool leading = text[0] == '/';
    const bool trailing = text[text.size() - 1] == '/';

    // Empty components are what doubled separators make, so splitting drops
    // them as collapsing the separators would.
    EngineStringVector components = SplitTextAtCharacter(text.c_str(), text.size(), '/');
    size_t cursor = 0;
    while (cursor < components.size())
    {
        if (IsDotComponent(components[cursor]))
            components.erase(components.begin() + static_cast<long>(cursor));
        else if (IsDotDotComponent(components[cursor]))
        {
            if (cursor > 0)
            {
                components.erase(components.begin() + static_cast<long>(cursor - 1),
                                 components.begin() + static_cast<long>(cursor + 1));
                --cursor;
            }
            else if (relative)
                components.erase(components.begin());
            else
                ++cursor;
        }
        else
            ++cursor;
    }

    EngineString result(label);
    if (components.empty())
        return result;
    if (leading && !relative)
        result.push_back('/');
    for (const EngineString& component : components)
    {
        result.append(component);
        result.push_back('/');
    }
    if (!trailing)
        result.resize(result.size() - 1);
    return result;
}

EngineString NormalizePathWithoutRoot(const EngineString& path, bool relative)
{
    return ResolveDotSegments(StripPathRoot(path), relative);
}
