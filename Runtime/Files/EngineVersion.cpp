#include "Runtime/Files/EngineVersion.h"

#include <cstdio>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
void ReportInvalidVersion(const char* expected, char got)
{
    char message[160];
    std::snprintf(message, sizeof(message), "Invalid version provided - %s or end of string expected, got %c", expected,
                  got);
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

// Reads decimal digits into the field; false (after logging) on a non-digit.
bool ReadNumber(const char*& cursor, int32_t& field)
{
    if (*cursor == '\0')
    {
        field = 0;
        return true;
    }
    if (*cursor < '0' || *cursor > '9')
    {
        ReportInvalidVersion("number digit(0 - 9)", *cursor);
        return false;
    }
    // Unsigned arithmetic keeps an overlong number from being undefined; it wraps.
    uint32_t value = 0;
    while (*cursor >= '0' && *cursor <= '9')
        value = value * 10u + static_cast<uint32_t>(*cursor++ - '0');
    field = static_cast<int32_t>(value);
    return true;
}
} // namespace

void EngineVersion::Parse(const char* text)
{
    major = minor = patch = releaseType = revision = 0;
    if (text == nullptr)
        text = "";
    const char* cursor = text;
    int32_t* numbers[] = {&major, &minor, &patch};
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            if (*cursor == '.')
                ++cursor;
            else if (*cursor != '\0')
            {
                ReportInvalidVersion("separator (.)", *cursor);
                return;
            }
        }
        if (!ReadNumber(cursor, *numbers[i]))
            return;
    }

    switch (*cursor)
    {
    case '\0':
        releaseType = kFinal;
        break;
    case 'a':
    case 'A':
        releaseType = kAlpha;
        ++cursor;
        break;
    case 'b':
    case 'B':
        releaseType = kBeta;
        ++cursor;
        break;
    case 'f':
    case 'F':
        releaseType = kFinal;
        ++cursor;
        break;
    case 'p':
    case 'P':
        releaseType = kPatch;
        ++cursor;
        break;
    case 'x':
    case 'X':
        releaseType = kExperimental;
        return;
    default:
        ReportInvalidVersion("release type(a|b|f|p|x)", *cursor);
        return;
    }
    ReadNumber(cursor, revision);
}

bool EngineVersion::operator==(const EngineVersion& other) const
{
    return major == other.major && minor == other.minor && patch == other.patch && releaseType == other.releaseType &&
           revision == other.revision;
}

bool EngineVersion::operator<(const EngineVersion& other) const
{
    const int32_t mine[] = {major, minor, patch, releaseType, revision};
    const int32_t theirs[] = {other.major, other.minor, other.patch, other.releaseType, other.revision};
    for (int i = 0; i < 5; ++i)
    {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    }
    return false;
}

EngineString FormatUnnamedValue(int32_t value)
{
    return PrintfToString("UNKNOWN:%i", value);
}
