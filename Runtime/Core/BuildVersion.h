#pragma once
// The identity of the running build. Constants fixed when the program is
// built: no accessor allocates, fails or touches shared state, so all may be
// called from any thread, before the memory manager exists.
#include <cstdint>

// The release this source is: major.minor.update, the release kind and its number.
inline constexpr const char kEngineVersion[] = "1.0.0f1";

// "1.0.0f1 (0123456789ab)": the version and the build's revision.
const char* GetEngineVersionString();
// "1.0.0f1_0123456789ab": the same without spaces, for file names.
const char* GetEngineVersionTag();
// "1.0/<release branch>".
const char* GetBuildBranch();
// Seconds since 1970-01-01 00:00 UTC.
int32_t GetBuildTime();
// The first six hexadecimal digits of the revision as a number.
int32_t GetBuildRevisionNumber();
