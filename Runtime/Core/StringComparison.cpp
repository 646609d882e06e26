#include "Runtime/Core/StringComparison.h"

#include <cstring>

#include "Runtime/Core/EngineString.h"

namespace
{
struct SameBytes
{
    static unsigned char Apply(char c) { return static_cast<unsigned char>(c); }
};

struct FoldedBytes
{
    static unsigned char Apply(char c) { return FoldAsciiCase(static_cast<unsigned char>(c)); }
};

template<typename Fold> bool StartsWith(const char* text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != '\0'; ++i)
    {
        if (Fold::Apply(text[i]) != Fold::Apply(prefix[i]))
            return false; // also stops at the text's NUL, which no prefix byte equals
    }
    return true;
}

template<typename Fold> int CompareUpTo(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const int left = Fold::Apply(a[i]);
        const int right = Fold::Apply(b[i]);
        if (left != right)
            return left - right;
        if (left == 0)
            return 0;
    }
    return 0;
}

template<typename Fold> const char* Search(const char* text, const char* pattern)
{
    if (pattern == nullptr || pattern[0] == '\0')
        return text;
    for (const char* start = text; *start != '\0'; ++start)
    {
        size_t i = 0;
        while (pattern[i] != '\0' && Fold::Apply(start[i]) == Fold::Apply(pattern[i]))
            ++i;
        if (pattern[i] == '\0')
            return start;
    }
    return nullptr;
}
} // namespace

bool HasPrefix(const char* text, const char* prefix)
{
    return StartsWith<SameBytes>(text, prefix);
}

bool HasPrefixNoCase(const char* text, const char* prefix)
{
    return StartsWith<FoldedBytes>(text, prefix);
}

bool HasSuffix(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return CompareUpTo<SameBytes>(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool HasSuffixNoCase(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return CompareUpTo<FoldedBytes>(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

int CompareCStrings(const char* a, const char* b)
{
    return CompareUpTo<SameBytes>(a, b, SIZE_MAX);
}

int CompareNoCase(const char* a, const char* b)
{
    return CompareUpTo<FoldedBytes>(a, b, SIZE_MAX);
}

int CompareN(const char* a, const char* b, size_t count)
{
    return CompareUpTo<SameBytes>(a, b, count);
}

int CompareNoCaseN(const char* a, const char* b, size_t count)
{
    return CompareUpTo<FoldedBytes>(a, b, count);
}

const char* FindSubstring(const char* text, const char* pattern)
{
    return std::strstr(text, pattern);
}

const char* FindSubstringNoCase(const char* text, const char* pattern)
{
    return Search<FoldedBytes>(text, pattern);
}

bool IsNumericText(const char* text)
{
    bool sawDigit = false;
    bool sawSeparator = false;
    for (size_t i = 0; text[i] != '\0'; ++i)
    {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if ((c == '.' || c == ',') && !sawSeparator)
            sawSeparator = true;
        else
            return false;
    }
    return sawDigit;
}

bool IsNumericText(const EngineString& text)
{
    return IsNumericText(text.c_str());
}

bool IsNotWhitespace(char c)
{
    return !(c == ' ' || (c >= 9 && c <= 13));
}
