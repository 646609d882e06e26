#include "Runtime/Core/PathUtilities.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringComparison.h"

namespace
{
constexpr char kPlatformSeparators[] = "/";

bool IsInSet(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Index of the last '/' in the first length characters, or -1.
long LastSeparator(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
        if (text[i - 1] == '/')
            return static_cast<long>(i - 1);
    return -1;
}

// Index of the extension's '.', or -1 when the last component has none.
long ExtensionDot(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == '/')
            return -1;
        if (text[i - 1] == '.')
            return static_cast<long>(i - 1);
    }
    return -1;
}

const char* SkipSeparators(const char* p)
{
    while (*p == '/')
        ++p;
    return p;
}
} // namespace

void JoinPathInto(const EngineString& a, const EngineString& b, EngineString& output)
{
    if (a.empty())
    {
        output = b;
        return;
    }
    if (b.empty())
    {
        output = a;
        return;
    }
    output.reserve(a.size() + b.size() + 1);
    output.append(a);
    const bool aEnds = a[a.size() - 1] == '/';
    const bool bBegins = b[0] == '/';
    if (aEnds && bBegins)
        output.append(b.c_str() + 1, b.size() - 1);
    else
    {
        if (!aEnds && !bBegins)
            output.push_back('/');
        output.append(b);
    }
}

EngineString JoinPath(const EngineString& a, const EngineString& b)
{
    EngineString result(kMemString);
    JoinPathInto(a, b, result);
    return result;
}

EngineString RemoveLastPathComponentAt(const EngineString& path, const char* separators)
{
    const char* text = path.c_str();
    long i = static_cast<long>(path.size()) - 1;
    while (i >= 0 && IsInSet(text[i], separators))
        --i;
    if (i < 0)
        return EngineString(kMemString);
    while (i >= 0 && !IsInSet(text[i], separators))
        --i;
    if (i < 0)
        return EngineString(kMemString);
    while (i >= 0 && IsInSet(text[i], separators))
        --i;
    if (i < 0)
        return EngineString("/", 1, kMemString);
    return EngineString(text, static_cast<size_t>(i + 1), path.GetMemoryLabel());
}

EngineString RemoveLastPathComponent(const EngineString& path)
{
    return RemoveLastPathComponentAt(path, kPlatformSeparators);
}

EngineString GetLastPathComponent(const EngineString& path)
{
    const long slash = LastSeparator(path.c_str(), path.size());
    const char* tail = path.c_str() + slash + 1;
    return EngineString(tail, std::strlen(tail), kMemString);
}

EngineString GetLastPathComponentByLength(const EngineString& path)
{
    const long slash = LastSeparator(path.c_str(), path.size());
    if (slash < 0)
        return path;
    return EngineString(path.c_str() + slash + 1, path.size() - static_cast<size_t>(slash) - 1, kMemString);
}

const char* GetLastPathComponent(const char* text, size_t length)
{
    return text + LastSeparator(text, length) + 1;
}

EngineString RemoveFirstPathComponent(const EngineString& path)
{
    const char* slash = static_cast<const char*>(std::memchr(path.c_str(), '/', path.size()));
    if (slash == nullptr)
        return EngineString(kMemString);
    const size_t offset = static_cast<size_t>(slash - path.c_str()) + 1;
    return EngineString(path.c_str() + offset, path.size() - offset, kMemString);
}

EngineString RemoveLeadingSeparator(const EngineString& path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return EngineString(path.c_str() + 1, path.size() - 1, kMemString);
    return path;
}

EngineString GetPathExtension(const EngineString& path)
{
    const long dot = ExtensionDot(path.c_str(), path.size());
    if (dot < 0)
        return EngineString(kMemString);
    return EngineString(path.c_str() + dot + 1, path.size() - static_cast<size_t>(dot) - 1, kMemString);
}

const char* GetPathExtension(const char* text, size_t length)
{
    const long dot = ExtensionDot(text, length);
    return dot < 0 ? "" : text + dot + 1;
}

EngineString RemovePathExtension(const EngineString& path)
{
    const long dot = ExtensionDot(path.c_str(), path.size());
    if (dot < 0)
        return path;
    return EngineString(path.c_str(), static_cast<size_t>(dot), kMemString);
}

EngineString AppendPathExtension(const EngineString& path, const EngineString& extension)
{
    if (extension.empty())
        return path;
    EngineString result(kMemString);
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

EngineString EnsurePathExtension(const EngineString& path, const EngineString& extension)
{
    if (path.empty() || extension.empty())
        return path;
    if (CompareNoCase(GetPathExtension(path.c_str(), path.size()), extension.c_str()) == 0)
        return path;
    return AppendPathExtension(path, extension);
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart)
{
    if (atStart)
    {
        if (CompareN(text, prefix, prefixLength) != 0)
            return text;
        return SkipSeparators(text + prefixLength);
    }
    const char* found = FindSubstring(text, prefix);
    return SkipSeparators(found != nullptr ? found + prefixLength : text);
}

const char* SkipPathPrefixNoCase(const char* text, const char* prefix, size_t prefixLength, bool atStart)
{
    if (atStart)
    {
        if (CompareNoCaseN(text, prefix, prefixLength) != 0)
            return text;
        return SkipSeparators(text + prefixLength);
    }
    const char* found = FindSubstringNoCase(text, prefix);
    return SkipSeparators(found != nullptr ? found + prefixLength : text);
}

EngineString ReplacePathPrefix(const EngineString& path, const EngineString& oldPrefix, const EngineString& newPrefix)
{
    EngineString pathCopy(path.c_str(), path.size(), kMemString);
    EngineString newCopy(newPrefix.c_str(), newPrefix.size(), kMemString);
    ConvertBackslashesToSlashes(pathCopy);
    ConvertBackslashesToSlashes(newCopy);
    const size_t removed = oldPrefix.size() < pathCopy.size() ? oldPrefix.size() : pathCopy.size();
    EngineString remainder(pathCopy.c_str() + removed, pathCopy.size() - removed, kMemString);
    return JoinPath(newCopy, remainder);
}

EngineStringVector SplitTextAtCharacter(const char* text, size_t length, char separator)
{
    EngineStringVector parts;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                parts.emplace_back(text + start, i - start, kMemString);
            start = i + 1;
        }
    }
    return parts;
}

bool PathContainsComponent(const EngineString& path, const EngineString& name)
{
    const EngineString lowerPath = ToLower(path);
    const EngineString lowerName = ToLower(name);
    const EngineStringVector components = SplitTextAtCharacter(lowerPath.c_str(), lowerPath.size(), '/');
    for (const EngineString& component : components)
        if (component.size() == lowerName.size() &&
            std::memcmp(component.c_str(), lowerName.c_str(), component.size()) == 0)
            return true;
    return false;
}

bool IsVisiblePath(const EngineString& path)
{
    if (path.empty())
        return false;
    const char* text = path.c_str();
    if (text[0] == '.')
        return false;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (text[i] == '/' && text[i + 1] == '.')
            return false;
    return true;
}

void ConvertBackslashesToSlashes(char* text)
{
    for (; *text != '\0'; ++text)
        if (*text == '\\')
            *text = '/';
}

void ConvertSeparatorsToPlatform(char* text)
{
    (void)text;
}
