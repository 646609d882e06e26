#include "Runtime/Player/PlayerPrefsStore.h"

#include <new>
#include <string>

#include "Platform/Linux/PlayerPrefsFolder.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/PreferencesFile.h"

namespace
{
struct PlayerPrefsState
{
    PrefsTable table;
    // Whether the file was merged under the table: values set before the
    // first Sync of a process must not replace the stored file by themselves.
    bool fileMerged = false;
};

PlayerPrefsState* g_State = nullptr;

void CreateState(void*)
{
    if (g_State != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(PlayerPrefsState), 16, kMemDefault);
    if (memory != nullptr)
        g_State = new (memory) PlayerPrefsState();
}

template<class T> void DestroyOwned(T*& object)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeMemory(object, kMemDefault);
    object = nullptr;
}

void DestroyState(void*)
{
    DestroyOwned(g_State);
}

RegisterRuntimeInitializeAndCleanup g_RegisterPlayerPrefs(&CreateState, &DestroyState, 0, nullptr);

PlayerPrefsDeleteAllCallbackList* g_DeleteAllCallbacks = nullptr;

void DestroyDeleteAllCallbacks(void*)
{
    DestroyOwned(g_DeleteAllCallbacks);
}

RegisterRuntimeInitializeAndCleanup g_RegisterDeleteAllCallbacks(nullptr, &DestroyDeleteAllCallbacks, 0, nullptr);

// Made on first use as well: a caller that runs before the initialisers
// (or a tool without them) still has a table.
PlayerPrefsState& State()
{
    CreateState(nullptr);
    return *g_State;
}

std::string Bytes(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}
} // namespace

bool PlayerPrefsStore::SetInt(const EngineString& key, int32_t value)
{
    State().table.SetInt(Bytes(key), value);
    return true;
}

bool PlayerPrefsStore::SetFloat(const EngineString& key, float value)
{
    State().table.SetFloat(Bytes(key), value);
    return true;
}

bool PlayerPrefsStore::SetString(const EngineString& key, const EngineString& value)
{
    State().table.SetString(Bytes(key), Bytes(value));
    return true;
}

int32_t PlayerPrefsStore::GetInt(const EngineString& key, int32_t defaultValue)
{
    return State().table.GetInt(Bytes(key), defaultValue);
}

float PlayerPrefsStore::GetFloat(const EngineString& key, float defaultValue)
{
    return State().table.GetFloat(Bytes(key), defaultValue);
}

EngineString PlayerPrefsStore::GetString(const EngineString& key, const EngineString& defaultValue)
{
    const std::string value = State().table.GetString(Bytes(key), Bytes(defaultValue));
    return EngineString(value.data(), value.size(), kMemString);
}

bool PlayerPrefsStore::HasKey(const EngineString& key)
{
    return State().table.HasKey(Bytes(key));
}

void PlayerPrefsStore::DeleteKey(const EngineString& key)
{
    State().table.DeleteKey(Bytes(key));
}

void PlayerPrefsStore::DeleteAll()
{
    PlayerPrefsState& state = State();
    state.table.DeleteAll();
    // What the file held is meant to go as well.
    state.fileMerged = true;
}

bool PlayerPrefsStore::Sync()
{
    const EngineString folder = GetPlayerPrefsFolder();
    if (folder.empty())
    {
        LogPrintf("Unable to synchronize player prefs\n");
        return false;
    }
    const EngineString path = JoinPath(folder, EngineString("prefs"));
    PlayerPrefsState& state = State();
    if (!state.table.IsDirty())
    {
        state.table.ReadFile(path);
        state.fileMerged = true;
        return true;
    }
    if (!state.fileMerged)
    {
        PrefsTable stored;
        if (stored.ReadFile(path))
            state.table.MergeUnder(stored);
        state.fileMerged = true;
    }
    return state.table.WriteFile(path);
}

void PlayerPrefsStore::Reset()
{
    DestroyState(nullptr);
}

PlayerPrefsDeleteAllCallbackList& PlayerPrefsDeleteAllCallbacks()
{
    if (g_DeleteAllCallbacks == nullptr)
    {
        void* memory = AllocateMemory(sizeof(PlayerPrefsDeleteAllCallbackList), alignof(PlayerPrefsDeleteAllCallbackList),
                                      kMemDefault);
        g_DeleteAllCallbacks = new (memory) PlayerPrefsDeleteAllCallbackList();
    }
    return *g_DeleteAllCallbacks;
}

void DeleteAllPlayerPrefsFromScript()
{
    PlayerPrefsDeleteAllCallbackList& callbacks = PlayerPrefsDeleteAllCallbacks();
    callbacks.Invoke(false);
    PlayerPrefsStore::DeleteAll();
    callbacks.Invoke(true);
    PlayerPrefsStore::Sync();
}
