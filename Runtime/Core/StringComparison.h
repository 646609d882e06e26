#pragma once
// Prefix, suffix, comparison and search over NUL-terminated texts. The
// case-insensitive forms fold only the 26 ASCII capitals; bytes compare as
// unsigned values.
#include <cstddef>

class EngineString;

bool HasPrefix(const char* text, const char* prefix);
bool HasPrefixNoCase(const char* text, const char* prefix);
bool HasSuffix(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool HasSuffixNoCase(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

// 0 when equal, else the difference of the first differing bytes.
int CompareCStrings(const char* a, const char* b);
int CompareNoCase(const char* a, const char* b);
int CompareN(const char* a, const char* b, size_t count);
int CompareNoCaseN(const char* a, const char* b, size_t count);

const char* FindSubstring(const char* text, const char* pattern);
// A null or empty pattern gives the text itself.
const char* FindSubstringNoCase(const char* text, const char* pattern);

// Optional leading sign, digits, at most one "." or ",", at least one digit.
bool IsNumericText(const char* text);
bool IsNumericText(const EngineString& text);
bool IsNotWhitespace(char c);

inline unsigned char FoldAsciiCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}
