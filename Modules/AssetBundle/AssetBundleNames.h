#pragma once
// How a bundle archive is mounted: the folder under "archive:/" comes from
// the name of the archive's first file, so the persistent store can open the
// bundle's serialized files by path.
#include "Runtime/Core/EngineString.h"

inline constexpr const char kArchiveMountRoot[] = "archive:/";

// True when the name begins with "BuildPlayer-", "CustomAssetBundle" or
// "CAB" (case-sensitive, from the first character).
bool IsAssetBundleFileName(const EngineString& fileName);
// The last path component without its extension, then '/'; empty when the
// name has none of the prefixes.
EngineString GetArchiveMountFolder(const EngineString& fileName);
// "archive:/" followed by the mount folder.
EngineString GetArchiveMountPath(const EngineString& fileName);
