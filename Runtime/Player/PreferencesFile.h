#pragma once
// The player-preferences file: XML with an "orvix_prefs" root and one "pref"
// element per entry (int, float, or string values carried as Base64).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class EngineString;

enum PrefType : int32_t
{
    kPrefInvalid = 0,
    kPrefInt = 1,
    kPrefFloat = 2,
    kPrefString = 3,
};

struct PrefValue
{
    PrefType type = kPrefInvalid;
    std::string stringValue;
    int32_t intValue = 0;
    float floatValue = 0.0f;
};

// Keys are byte strings ordered as unsigned bytes, a prefix first.
using PreferenceMap = std::map<std::string, PrefValue>;

// Merges the file into the map: loaded entries replace entries of the same
// key, others stay. False when the file cannot be read or parsed.
bool LoadPreferencesFile(PreferenceMap& preferences, const EngineString& path);
// False when the file cannot be written.
bool SavePreferencesFile(const PreferenceMap& preferences, const EngineString& path);
EngineString GetPreferenceString(const PreferenceMap& preferences, const EngineString& key,
                                 const EngineString& defaultValue);

// The same format in memory.
bool ReadPreferencesText(PreferenceMap& preferences, const char* text, size_t length);
std::string PreferencesToXmlText(const PreferenceMap& preferences);
