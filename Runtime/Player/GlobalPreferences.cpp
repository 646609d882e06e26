#include "Runtime/Player/GlobalPreferences.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Player/PreferencesFile.h"

namespace
{
// Empty when there is no configuration folder: the file would otherwise land
// in the current directory.
EngineString GlobalPreferencesPath()
{
    const EngineString folder = GetUserConfigFolder();
    if (folder.empty())
        return EngineString(kMemString);
    return JoinPath(folder, EngineString("global.prefs"));
}
} // namespace

EngineString GetGlobalPreference(const EngineString& key)
{
    const EngineString path = GlobalPreferencesPath();
    PreferenceMap preferences;
    if (path.empty() || !LoadPreferencesFile(preferences, path))
        return EngineString(kMemString);
    return GetPreferenceString(preferences, key, EngineString(kMemString));
}

bool GetGlobalPreferenceBool(const EngineString& key, bool defaultValue)
{
    const EngineString value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetGlobalPreference(const EngineString& key, const EngineString& value)
{
    const EngineString path = GlobalPreferencesPath();
    if (path.empty())
        return;
    PreferenceMap preferences;
    LoadPreferencesFile(preferences, path);
    PrefValue& entry = preferences[std::string(key.c_str(), key.size())];
    entry.type = kPrefString;
    entry.stringValue.assign(value.c_str(), value.size());
    SavePreferencesFile(preferences, path);
}

void SetGlobalPreferenceBool(const EngineString& key, bool value)
{
    SetGlobalPreference(key, EngineString(value ? "yes" : "no"));
}
