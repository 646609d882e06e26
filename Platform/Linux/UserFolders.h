#pragma once
// The user's folders under the XDG variables or HOME. Header-only so that
// the file system below the platform layer can answer them.
#include <sys/stat.h>

#include <cstdlib>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"

// The variable's value joined with "orvix3d" when it is an absolute path; otherwise HOME
// joined with the relative folder (and "orvix3d" with append). Nothing is created.
inline EngineString GetXdgUserFolder(const char* variable, const char* relativeFolder, bool appendProduct)
{
    // A relative or empty value is ignored, as the XDG rules ask: it would name a
    // folder under whatever the working directory happens to be.
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return JoinPath(EngineString(value), EngineString("orvix3d"));
    const char* home = std::getenv("HOME");
    if (home == nullptr)
    {
        LogMessage("Can't get home directory!", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return EngineString();
    }
    EngineString folder = JoinPath(EngineString(home), EngineString(relativeFolder));
    return appendProduct ? JoinPath(folder, EngineString("orvix3d")) : folder;
}

// The kept folders: computed while empty and kept once found, for the
// process (main thread: start-up, preferences, script queries).
struct UserFolderCache
{
    EngineString config;
    EngineString cache;
    EngineString data;
};

inline UserFolderCache& GetUserFolderCache()
{
    static UserFolderCache folders;
    return folders;
}

inline EngineString GetUserCacheFolder()
{
    EngineString& folder = GetUserFolderCache().cache;
    if (folder.empty())
        folder = GetXdgUserFolder("XDG_CACHE_HOME", ".cache", true);
    return folder;
}

// The user config folder; the file utilities keep a folder of their own
// under the shorter name.
inline EngineString GetUserConfigFolderFromEnvironment()
{
    EngineString& folder = GetUserFolderCache().config;
    if (folder.empty())
        folder = GetXdgUserFolder("XDG_CONFIG_HOME", ".config", true);
    return folder;
}

// The file system's local handler keeps this one itself.
inline EngineString GetUserDataFolderFromEnvironment()
{
    EngineString& folder = GetUserFolderCache().data;
    if (folder.empty())
        folder = GetXdgUserFolder("XDG_DATA_HOME", ".local/share", true);
    return folder;
}

// The engine's own per-user folder of the file utilities: HOME joined with
// ".config/orvix3d", created (one level, for the owner only) whenever it is
// not a folder; empty when HOME is unset or empty.
inline EngineString GetHomeConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return EngineString();
    EngineString folder = JoinPath(EngineString(home), EngineString(".config/orvix3d"));
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    {
        LogPrintf("Creating user config folder: %s\n", folder.c_str());
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

// GetHomeConfigFolder joined with "Caches"; empty when that folder is.
inline EngineString GetHomeCachesFolder()
{
    const EngineString folder = GetHomeConfigFolder();
    return folder.empty() ? folder : JoinPath(folder, EngineString("Caches"));
}
