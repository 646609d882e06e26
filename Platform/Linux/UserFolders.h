#pragma once
// The user's folders under the XDG variables or HOME. Header-only so that
// the file system below the platform layer can answer them.
#include <sys/stat.h>

#include <cstdlib>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"

// The variable's value joined with "orvix3d" when it is an absolute path; otherwise HOME
// joined with the default folder (and "orvix3d" with append). Nothing is created.
inline EngineString GetUserFolderFromEnvironment(const char* variable, const char* defaultFolder, bool append)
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
    EngineString folder = JoinPath(EngineString(home), EngineString(defaultFolder));
    return append ? JoinPath(folder, EngineString("orvix3d")) : folder;
}

// Computed on first use and kept for the process (the first fill is not
// guarded: it happens during start-up on the main thread).
inline EngineString GetUserCacheFolder()
{
    static const EngineString folder = GetUserFolderFromEnvironment("XDG_CACHE_HOME", ".cache", true);
    return folder;
}

inline EngineString GetUserConfigFolderFromEnvironment()
{
    static const EngineString folder = GetUserFolderFromEnvironment("XDG_CONFIG_HOME", ".config", true);
    return folder;
}

inline EngineString GetUserDataFolderFromEnvironment()
{
    static const EngineString folder = GetUserFolderFromEnvironment("XDG_DATA_HOME", ".local/share", true);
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
