#include "Runtime/Player/PlayerPrefsStore.h"

#include <cstring>
#include <string>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Player/PlayerLogOptions.h"
#include "Runtime/Player/PreferencesFile.h"

namespace
{
// Main thread only.
struct PreferencesState
{
    bool loaded = false;
    bool changed = false;
    PreferenceMap values;
};

PreferencesState& State()
{
    static PreferencesState state;
    return state;
}

EngineString PreferencesPath()
{
    const EngineString folder = GetUserPreferencesFolder();
    return folder.empty() ? folder : JoinPath(folder, EngineString("prefs"));
}

PreferenceMap& Values()
{
    PreferencesState& state = State();
    if (!state.loaded)
    {
        state.loaded = true;
        const EngineString path = PreferencesPath();
        if (!path.empty())
            LoadPreferencesFile(state.values, path);
    }
    return state.values;
}
// The key's entry, emptied and of the type, with the store marked for writing.
PrefValue& NewEntry(const char* key, PrefType type)
{
    PrefValue& entry = Values()[key];
    entry = PrefValue();
    entry.type = type;
    State().changed = true;
    return entry;
}
} // namespace

int32_t PlayerPrefsStore::GetInt(const char* key, int32_t defaultValue)
{
    const PreferenceMap& values = Values();
    const auto found = values.find(key);
    if (found == values.end() || found->second.type != kPrefInt)
        return defaultValue;
    return found->second.intValue;
}

bool PlayerPrefsStore::HasKey(const char* key)
{
    return Values().count(key) != 0;
}

bool PlayerPrefsStore::SetInt(const char* key, int32_t value)
{
    NewEntry(key, kPrefInt).intValue = value;
    return true;
}

bool PlayerPrefsStore::SetString(const char* key, const char* value)
{
    NewEntry(key, kPrefString).stringValue = value;
    return true;
}

bool PlayerPrefsStore::Sync()
{
    const PreferenceMap& values = Values();
    PreferencesState& state = State();
    if (!state.changed)
        return true;
    const EngineString path = PreferencesPath();
    if (path.empty() || !SavePreferencesFile(values, path))
    {
        LogPrintf("Unable to synchronize player prefs\n");
        return false;
    }
    state.changed = false;
    return true;
}

void PlayerPrefsStore::Reset()
{
    PreferencesState& state = State();
    state.values.clear();
    state.loaded = false;
    state.changed = false;
}
