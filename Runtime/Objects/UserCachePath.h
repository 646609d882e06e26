#pragma once
// Paths inside the per-user cache folder, for the download cache.
class EngineString;

// The cache folder itself for an empty name, else the folder joined with it.
EngineString GetUserCachePath(const EngineString& name);
