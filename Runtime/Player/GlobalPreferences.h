#pragma once
// Yes/no flags and texts kept in "global.prefs" in the user configuration
// folder, in the player-preferences format. Without a configuration folder
// (no HOME) nothing is read or written.
class EngineString;

EngineString GetGlobalPreference(const EngineString& key);
bool GetGlobalPreferenceBool(const EngineString& key, bool defaultValue);
void SetGlobalPreference(const EngineString& key, const EngineString& value);
void SetGlobalPreferenceBool(const EngineString& key, bool value);
