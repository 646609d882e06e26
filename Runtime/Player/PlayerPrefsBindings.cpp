#include "Runtime/Player/PlayerPrefsBindings.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Player/PlayerPrefsStore.h"

namespace PlayerPrefsBindings
{
namespace
{
EngineString Native(ManagedStringRef managed)
{
    EngineString text;
    EngineStringFromManagedRef(text, managed);
    return text;
}
} // namespace

bool TrySetInt(ManagedStringRef key, int32_t value)
{
    return PlayerPrefsStore::SetInt(Native(key), value);
}

bool TrySetFloat(ManagedStringRef key, float value)
{
    return PlayerPrefsStore::SetFloat(Native(key), value);
}

bool TrySetSetString(ManagedStringRef key, ManagedStringRef value)
{
    return PlayerPrefsStore::SetString(Native(key), Native(value));
}

int32_t GetInt(ManagedStringRef key, int32_t defaultValue)
{
    return PlayerPrefsStore::GetInt(Native(key), defaultValue);
}

float GetFloat(ManagedStringRef key, float defaultValue)
{
    return PlayerPrefsStore::GetFloat(Native(key), defaultValue);
}

ManagedStringRef GetString(ManagedStringRef key, ManagedStringRef defaultValue)
{
    const EngineString value = PlayerPrefsStore::GetString(Native(key), Native(defaultValue));
    return NewManagedStringLen(value.c_str(), static_cast<int32_t>(value.size()));
}

bool HasKey(ManagedStringRef key)
{
    return PlayerPrefsStore::HasKey(Native(key));
}

void DeleteKey(ManagedStringRef key)
{
    PlayerPrefsStore::DeleteKey(Native(key));
}

void DeleteAll()
{
    DeleteAllPlayerPrefsFromScript();
}

void Save()
{
    PlayerPrefsStore::Sync();
}

#define ORVIX_PLAYER_PREFS_CALL(name) {"OrvixEngine.PlayerPrefs::" #name, InternalCallAddress(&name)}

const InternalCallEntry kInternalCalls[] = {
    ORVIX_PLAYER_PREFS_CALL(TrySetInt), ORVIX_PLAYER_PREFS_CALL(TrySetFloat), ORVIX_PLAYER_PREFS_CALL(TrySetSetString),
    ORVIX_PLAYER_PREFS_CALL(GetInt),    ORVIX_PLAYER_PREFS_CALL(GetFloat),    ORVIX_PLAYER_PREFS_CALL(GetString),
    ORVIX_PLAYER_PREFS_CALL(HasKey),    ORVIX_PLAYER_PREFS_CALL(DeleteKey),   ORVIX_PLAYER_PREFS_CALL(DeleteAll),
    ORVIX_PLAYER_PREFS_CALL(Save),
};

#undef ORVIX_PLAYER_PREFS_CALL

const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace PlayerPrefsBindings

void RegisterPlayerPrefsBindings()
{
    for (size_t i = 0; i < PlayerPrefsBindings::kInternalCallCount; ++i)
        RegisterInternalCall(PlayerPrefsBindings::kInternalCalls[i].managedName,
                             PlayerPrefsBindings::kInternalCalls[i].function);
}
