#pragma once
// Whether a bundle's serialized data may be used by this player: the
// bundle's compatibility marker (AssetBundle::CheckRuntimeCompatibility) and
// the version hashes of the classes and scripts its files were written with.
// Both report through their result and message and log nothing.
#include "Runtime/Core/EngineString.h"

// True when the open serialized file at path carries its type trees, or when
// every class and script of its type table has this player's hash. On false
// the message names the bundle by displayName.
bool CheckSerializedFileCompatibility(const EngineString& path, const EngineString& displayName, EngineString& message);
