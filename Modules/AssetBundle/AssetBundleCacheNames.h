#pragma once
// Names of stored bundle versions inside a cache folder: {bundle}/{hash}, and
// the digest names of the older layout. Bundle names come from scripts,
// downloaded manifests and URLs, so a name that could leave its folder gives
// no name at all.
class EngineString;
struct Hash128;

// True when every '/'-separated component is non-empty and neither "." nor
// "..", the text does not start with '/', and it holds no NUL byte.
bool IsSafeCacheBundleName(const EngineString& name);

// The bundle folder of a version: the name without the extension of its last
// component, or, for an empty name, the URL's last component ('\' read as
// '/') cut at its first '?' and without its extension. Empty when unsafe.
EngineString GetCachedBundleFolder(const EngineString& url, const EngineString& name);

// {bundle}/{32 hex digits of the hash}; empty when the bundle folder is.
EngineString GetCachedVersionFolder(const EngineString& url, const EngineString& name, const Hash128& hash);

// 40 hex digits of the SHA-1 of the URL's last component cut at its first
// '?', followed by the hash's 32 digits when the hash is not all zero.
EngineString GetLegacyCacheName(const EngineString& url, const Hash128& hash);
