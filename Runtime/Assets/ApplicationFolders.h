#pragma once
// Per-application folders named after the game's company and product names.
// Four naming schemes turn the names into folder names; lookups take the
// first scheme whose folder exists, and folders are created only under the
// last one, so folders made by older players keep being found.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

// The newest scheme: the only one folders are created under.
constexpr int32_t kCompanyProductCreationScheme = 3;

// The name with characters replaced by '_' under the scheme's rule for it;
// the length never changes. isProduct picks the rule of the product column.
// A result that would name another folder ("/" inside, "." or "..") is made
// a valid file name.
EngineString ApplyCompanyProductScheme(const EngineString& name, int32_t scheme, bool isProduct);

// Company and product under the scheme, joined with '/': two folder levels.
EngineString GetCompanyProductFolder(int32_t scheme);
// Company + "_" + product under the scheme: one folder name.
EngineString GetCompanyProductName(int32_t scheme);

// out = base joined with the first scheme's folder that exists (true); when
// none exists, out is the scheme-3 path and the answer is false.
bool FindCompanyProductFolder(const EngineString& base, EngineString& out);
// The found folder under base, else the scheme-3 folder created with its
// parents; empty when base is empty or the creation fails.
EngineString FindOrCreateCompanyProductFolder(const EngineString& base);

// Under the user's configuration folder for the engine.
EngineString GetPersistentDataPath();
// The temporary-cache folder under the user's cache folder: an older scheme's
// folder when one exists, else the scheme-3 folder, created; empty when
// there is no cache folder or it cannot be made.
EngineString GetTemporaryCachePath();
// The default asset-bundle cache's folder name under the user's cache folder.
EngineString GetCachingFolderName();
EngineString GetDataPath();
EngineString GetStreamingAssetsPath();
