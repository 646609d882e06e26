#pragma once
// Folder creation and moves for the download cache. Sources and
// destinations come from scripts and downloads, so moves and deletions only
// touch paths inside the engine's cache and temporary folders.
#include <cstddef>
#include <cstdint>

class EngineString;

// A copy of path when the folder exists or could be made; "" otherwise.
// Creation is serialised, so two threads asking for one folder make it once.
EngineString EnsureFolder(const EngineString& path);

// Refuses an existing destination; clears file flag 0x1 on success.
bool MoveCacheFile(const EngineString& source, const EngineString& destination);

// Puts source in destination's place. An existing destination is moved
// aside first and deleted only after the move succeeded, restored otherwise.
bool ReplaceCacheFolder(const EngineString& source, const EngineString& destination);

// The flag change after a move goes through SetFileFlags; tests put a
// recorder in its place (null restores it).
using CacheFileFlagsFunction = bool (*)(const EngineString& path, int32_t mask, int32_t values);
void SetCacheFileFlagsFunction(CacheFileFlagsFunction function);

// Seconds since 1970 by the wall clock.
int64_t CurrentTimeSeconds();

// The folders moves and deletions may touch: by default the per-user cache
// folder and "Temp" under the current directory. Replaces the list (at most
// kMaxCacheFileRoots entries kept); a count of 0 restores the default.
inline constexpr size_t kMaxCacheFileRoots = 4;
void SetCacheFileRoots(const EngineString* roots, size_t count);

// True when path lies below one of the roots, names no ".." and passes
// through no symbolic link below its root; logs an error naming it otherwise.
bool IsAllowedCachePath(const EngineString& path);
