#pragma once
// The game's player preferences: one process-wide table kept in memory for
// the run, synchronised with the file "prefs" in the per-user folder of the
// game. Keys and string values may hold any bytes. Main thread only.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/FixedCallbackList.h"

class PlayerPrefsStore
{
public:
    static bool SetInt(const EngineString& key, int32_t value);
    static bool SetFloat(const EngineString& key, float value);
    static bool SetString(const EngineString& key, const EngineString& value);
    static int32_t GetInt(const EngineString& key, int32_t defaultValue);
    static float GetFloat(const EngineString& key, float defaultValue);
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue);
    static bool HasKey(const EngineString& key);
    static void DeleteKey(const EngineString& key);
    static void DeleteAll();
    // Writes the table once it was changed, else merges the file into it.
    // The first write of a process keeps what the file holds under keys the
    // table lacks. "Unable to synchronize player prefs\n" without a per-user
    // folder; false then, and when the file cannot be written.
    static bool Sync();
    // Forgets the table; the next Sync reads the file again.
    static void Reset();
};

// Told around a scripted DeleteAll: false just before the table is cleared,
// true just after (a callback may set keys again before the Sync that
// follows). Made on first use, freed by the runtime clean-up.
using PlayerPrefsDeleteAllCallbackList = FixedCallbackList<void(bool)>;
PlayerPrefsDeleteAllCallbackList& PlayerPrefsDeleteAllCallbacks();

// What a script's DeleteAll does: the callbacks with false, the clearing,
// the callbacks with true, then Sync.
void DeleteAllPlayerPrefsFromScript();
