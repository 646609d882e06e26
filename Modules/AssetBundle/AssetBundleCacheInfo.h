#pragma once
// The two text files of a cache folder: the cache header ({root}/__info:
// expiration time, format 1, the oldest version's time) and a version's info
// ({version}/__info: -1, last-access time, file count, the file names).
// Times are seconds since 1970 and sizes bytes, carried in 64 bits; the text
// stays decimal lines, so files written before read the same.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/EngineStringVector.h"

class EngineString;

inline constexpr const char* kCacheInfoFileName = "__info";
inline constexpr const char* kCacheDataFileName = "__data";
inline constexpr const char* kCacheLockFileName = "__lock";

// What a version info's text holds, read line by line; lines are the
// non-empty runs between '\n'.
struct VersionInfoContents
{
    // The first line is negative and a second line exists.
    bool hasTime = false;
    int64_t time = 0;
    // A third line exists.
    bool hasCount = false;
    // The count is not negative and that many names follow it.
    bool hasFiles = false;
    EngineStringVector files;
};

// Reads a version info's text. Never allocates more than the text's lines;
// a count larger than the names present leaves hasFiles false.
void ParseVersionInfo(const char* text, size_t length, bool wantFiles, VersionInfoContents& contents);

// ReadVersionInfo's answer: with files, valid only when all names are there;
// without, valid once the count line exists. The time is written when asked
// for and the first two lines are valid.
bool ReadVersionInfo(const EngineString& versionFolder, int64_t* time, EngineStringVector* files);
// The time of lines 1 and 2 only; false when the file or those lines are missing.
bool ReadVersionInfoTime(const EngineString& versionFolder, int64_t& time);

EngineString FormatVersionInfo(const EngineStringVector& files, int64_t time);
// Bytes written (the text's length), 0 on failure.
int32_t WriteVersionInfo(const EngineString& versionFolder, const EngineStringVector& files, int64_t time);

EngineString FormatCacheHeader(int64_t expirationTime, int64_t oldestTime);
// The expiration time of line 1; false without a first line.
bool ParseCacheHeader(const char* text, size_t length, int64_t& expirationTime);
bool ReadCacheHeader(const EngineString& cacheFolder, int64_t& expirationTime);
bool WriteCacheHeaderFile(const EngineString& cacheFolder, int64_t expirationTime, int64_t oldestTime);
