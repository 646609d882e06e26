#include "Runtime/Core/BuildVersion.h"

#include <cstddef>

// The build passes these to this file alone, so a new revision or build time
// recompiles nothing else.
#ifndef ORVIX_BUILD_REVISION
#define ORVIX_BUILD_REVISION "000000000000"
#endif
#ifndef ORVIX_BUILD_BRANCH_NAME
#define ORVIX_BUILD_BRANCH_NAME "release"
#endif
#ifndef ORVIX_BUILD_TIME
#define ORVIX_BUILD_TIME 0
#endif

namespace
{
constexpr const char kRevision[] = ORVIX_BUILD_REVISION;
constexpr const char kBranchName[] = ORVIX_BUILD_BRANCH_NAME;

constexpr size_t Length(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

constexpr bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

constexpr bool IsRevision(const char* text)
{
    for (size_t i = 0; i < 12; ++i)
    {
        if (!IsLowerHex(text[i]))
            return false;
    }
    return text[12] == '\0';
}
static_assert(IsRevision(kRevision), "the build revision is 12 lowercase hexadecimal digits");

// The length of "major.minor" at the start of the version.
constexpr size_t MajorMinorLength(const char* version)
{
    size_t i = 0;
    while (version[i] != '.')
        ++i;
    ++i;
    while (version[i] >= '0' && version[i] <= '9')
        ++i;
    return i;
}

// A NUL-terminated text joined from up to four parts at compile time.
template <size_t N> struct JoinedText
{
    char text[N] = {};
    constexpr JoinedText(const char* a, size_t aLength, const char* b, const char* c, const char* d)
    {
        size_t out = 0;
        for (size_t i = 0; i < aLength; ++i)
            text[out++] = a[i];
        const char* const parts[] = {b, c, d};
        for (const char* part : parts)
        {
            for (size_t i = 0; part[i] != '\0'; ++i)
                text[out++] = part[i];
        }
        text[out] = '\0';
    }
};

constexpr size_t kVersionLength = Length(kEngineVersion);
constexpr JoinedText<kVersionLength + 16> kVersionString(kEngineVersion, kVersionLength, " (", kRevision, ")");
constexpr JoinedText<kVersionLength + 14> kVersionTag(kEngineVersion, kVersionLength, "_", kRevision, "");
constexpr JoinedText<sizeof(kBranchName) + 16> kBranch(kEngineVersion, MajorMinorLength(kEngineVersion), "/",
                                                          kBranchName, "");

constexpr int32_t HexValue(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

constexpr int32_t RevisionNumber(const char* revision)
{
    int32_t value = 0;
    for (size_t i = 0; i < 6; ++i)
        value = value * 16 + HexValue(revision[i]);
    return value;
}
} // namespace

const char* GetEngineVersionString()
{
    return kVersionString.text;
}

const char* GetEngineVersionTag()
{
    return kVersionTag.text;
}

const char* GetBuildBranch()
{
    return kBranch.text;
}

int32_t GetBuildTime()
{
    return static_cast<int32_t>(ORVIX_BUILD_TIME);
}

int32_t GetBuildRevisionNumber()
{
    return RevisionNumber(kRevision);
}
