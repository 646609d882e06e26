#pragma once
// Names that must not collide: a prefix followed by the 32 digits of a fresh GUID.
#include <cstdint>

class EngineString;

EngineString GetUniquePathWithPrefix(const EngineString& prefix);
EngineString GetUniquePathInFolder(const EngineString& folder);
// "Temp/OrvixTempFile-" and a GUID, relative to the engine's current directory.
EngineString GetUniqueTempPath();
bool CanCreateFileInFolder(const EngineString& folder);
// Empty after the last failed attempt; every failed attempt is a warning.
EngineString CreateUniqueTemporaryDirectory(const EngineString& prefix, int32_t attempts);
