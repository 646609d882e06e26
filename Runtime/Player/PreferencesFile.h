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

// One preferences file's entries in memory, with the flag that says whether
// anything was changed since construction (it is never cleared again).
// Keys and values are byte strings of any bytes.
class PrefsTable
{
public:
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    bool IsDirty() const { return m_Dirty; }

    std::string ToXmlText() const { return PreferencesToXmlText(m_Entries); }
    // Creates or truncates the file and writes the whole text; false when it
    // cannot be written.
    bool WriteFile(const EngineString& path) const;
    // Merges the file: its entries replace those of the same key. Never dirties.
    bool ReadFile(const EngineString& path);
    bool ReadText(const char* text, size_t length);
    // Adds the entries of another table whose keys this one lacks (this one
    // wins). Never dirties.
    void MergeUnder(const PrefsTable& other);

    const PreferenceMap& Entries() const { return m_Entries; }

private:
    PrefValue& NewEntry(const std::string& key, PrefType type);

    PreferenceMap m_Entries;
    bool m_Dirty = false;
};
