#pragma once
// The game's player preferences: kept in memory, read from the file "prefs"
// in the per-user folder on first use and written back by Sync.
#include <cstdint>

class PlayerPrefsStore
{
public:
    static int32_t GetInt(const char* key, int32_t defaultValue);
    static bool HasKey(const char* key);
    static bool SetInt(const char* key, int32_t value);
    static bool SetString(const char* key, const char* value);
    // "Unable to synchronize player prefs\n" and false when the file cannot
    // be written.
    static bool Sync();
    // Forgets what is in memory; the next use reads the file again.
    static void Reset();
};
