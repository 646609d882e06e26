#pragma once
// Engine version strings such as "3.1.0f1", ordered field by field.
#include <cstdint>

#include "Runtime/Core/BuildVersion.h"

class EngineString;

// The version this player writes into the files it makes and expects in the files it loads.
inline constexpr const char* kPlayerEngineVersion = kEngineVersion;

struct EngineVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,
        kBeta = 1,
        kFinal = 2,
        kPatch = 3,
        kExperimental = 4,
    };

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t releaseType = 0;
    int32_t revision = 0;

    // A malformed text logs why and keeps the fields read before the fault.
    void Parse(const char* text);

    bool operator==(const EngineVersion& other) const;
    bool operator<(const EngineVersion& other) const;
    bool operator>(const EngineVersion& other) const { return other < *this; }
};

// "UNKNOWN:%i" of the value, for enumerations without a name for it.
EngineString FormatUnnamedValue(int32_t value);
