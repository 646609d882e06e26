#include "Runtime/Core/SafeFileNames.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/HexDigit.h"

namespace
{
constexpr char kInvalidFileNameCharacters[] = "/?<>\\:*|\"";
constexpr char kEscapeFreeCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
constexpr char kHexDigits[] = "0123456789abcdef";

bool ContainsByte(const EngineString& text, char c)
{
    return std::memchr(text.c_str(), c, text.size()) != nullptr;
}

bool IsEscapeFree(char c)
{
    return c != '\0' && std::strchr(kEscapeFreeCharacters, c) != nullptr;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Reserved device names compare in lower case only, byte for byte.
bool IsReservedDeviceStem(const char* stem, size_t length)
{
    if (length == 3)
        return std::memcmp(stem, "con", 3) == 0 || std::memcmp(stem, "nul", 3) == 0 || std::memcmp(stem, "prn", 3) == 0;
    if (length == 4)
        return (std::memcmp(stem, "com", 3) == 0 || std::memcmp(stem, "lpt", 3) == 0) && stem[3] >= '0' &&
               stem[3] <= '9';
    return false;
}

void AppendEscapedByte(EngineString& out, unsigned char byte)
{
    const char escape[3] = {'_', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
    out.append(escape, 3);
}

} // namespace

const char* GetInvalidFileNameCharacters()
{
    return kInvalidFileNameCharacters;
}

bool IsValidFileNameCharacter(char c)
{
    return c == '\0' || std::strchr(kInvalidFileNameCharacters, c) == nullptr;
}

int32_t CheckFileName(const EngineString& name)
{
    if (ContainsByte(name, '/') || ContainsByte(name, '\\'))
        return kFileNameInvalidForm;
    const char* dot = static_cast<const char*>(std::memchr(name.c_str(), '.', name.size()));
    if (dot != nullptr && IsReservedDeviceStem(name.c_str(), static_cast<size_t>(dot - name.c_str())))
        return kFileNameInvalidForm;
    if (!name.empty())
    {
        const char last = name[name.size() - 1];
        if (last == '.' || last == ' ')
            return kFileNameInvalidForm;
        if (name[0] == ' ')
            return kFileNameInvalidCharacters;
    }
    for (size_t i = 0; i < name.size(); ++i)
        if (!IsValidFileNameCharacter(name[i]))
            return kFileNameInvalidCharacters;
    return kFileNameValid;
}

bool IsValidFileName(const EngineString& name)
{
    return CheckFileName(name) == kFileNameValid;
}

EngineString MakeValidFileName(const EngineString& name)
{
    size_t first = 0;
    while (first < name.size() && name[first] == ' ')
        ++first;
    if (first == name.size())
        return EngineString(name.GetMemoryLabel());

    EngineString repaired(name.c_str() + first, name.size() - first, name.GetMemoryLabel());
    char* text = repaired.GetMutableData();
    if (text == nullptr)
        return EngineString(name.GetMemoryLabel());
    const size_t length = repaired.size();
    if (text[length - 1] == ' ' || text[length - 1] == '.')
        text[length - 1] = '_';
    for (size_t i = 0; i < length; ++i)
        if (!IsValidFileNameCharacter(text[i]))
            text[i] = '_';
    if (CheckFileName(repaired) != kFileNameValid)
        return EngineString(name.GetMemoryLabel());
    return repaired;
}

EngineString UrlToFileName(const EngineString& text)
{
    EngineString out(kMemString);
    out.reserve(text.size());
    const char* p = text.c_str();
    const size_t length = text.size();
    size_t i = 0;
    while (i < length)
    {
        if (IsEscapeFree(p[i]))
        {
            out.push_back(LowerAscii(p[i]));
            ++i;
            continue;
        }
        const char c = p[i];
        if (c == '%' && length - i > 2)
        {
            char value = static_cast<char>(HexDigitValueOrZero(p[i + 1]) * 16 + HexDigitValueOrZero(p[i + 2]));
            value = LowerAscii(value);
            if ((value >= 'a' && value <= 'z') || (value >= '0' && value <= '9') || value == ' ')
                out.push_back(value);
            else if (value == '/')
                out.push_back('-');
            else
                AppendEscapedByte(out, static_cast<unsigned char>(value));
            i += 3;
        }
        else if (c == '?')
            break;
        else if (c == '/')
        {
            out.push_back('-');
            ++i;
        }
        else
        {
            AppendEscapedByte(out, static_cast<unsigned char>(c));
            ++i;
        }
    }
    return out;
}

EngineString UnescapeFileName(const EngineString& name)
{
    EngineString out(kMemString);
    out.reserve(name.size());
    const char* p = name.c_str();
    const size_t length = name.size();
    size_t position = 0;
    while (position < length)
    {
        const char* underscore = static_cast<const char*>(std::memchr(p + position, '_', length - position));
        if (underscore == nullptr)
        {
            out.append(p + position, length - position);
            break;
        }
        const size_t at = static_cast<size_t>(underscore - p);
        out.append(p + position, at - position);
        // "_%x" over a bounded copy of at most three characters, so the read
        // never passes the end of the name.
        char escape[4] = {0, 0, 0, 0};
        std::memcpy(escape, p + at, length - at < 3 ? length - at : 3);
        unsigned value = 32;
        if (std::sscanf(escape, "_%x", &value) != 1)
            value = 32;
        out.push_back(static_cast<char>(value & 0xFF));
        position = at + 3;
    }
    return out;
}
