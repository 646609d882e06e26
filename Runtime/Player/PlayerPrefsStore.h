#pragma once
// Header-only: the player preferences as the running game holds them in
// memory. Main thread only.
#include <string>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Player/PreferencesFile.h"

inline PreferenceMap& GetPlayerPrefsStore()
{
    static PreferenceMap store;
    return store;
}

struct PlayerPrefsStore
{
    // Inserts or replaces a string entry.
    static bool SetString(const EngineString& key, const EngineString& value)
    {
        PrefValue& entry = GetPlayerPrefsStore()[std::string(key.c_str(), key.size())];
        entry = PrefValue();
        entry.type = kPrefString;
        entry.stringValue.assign(value.c_str(), value.size());
        return true;
    }

    // The default when the key holds no string.
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue)
    {
        const PreferenceMap& store = GetPlayerPrefsStore();
        const auto found = store.find(std::string(key.c_str(), key.size()));
        if (found == store.end() || found->second.type != kPrefString)
            return defaultValue;
        return EngineString(found->second.stringValue.c_str(), found->second.stringValue.size());
    }
};
