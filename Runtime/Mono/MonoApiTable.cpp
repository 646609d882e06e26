#include "Runtime/Mono/MonoApiTable.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DynamicLibrary.h"
#include "Runtime/Logging/LogMessage.h"

namespace
{
struct MonoApiSlot
{
    const char* name;
    void** address;
};

// The names in lookup order beside the slots they fill.
const MonoApiSlot* GetMonoApiSlots()
{
    static const MonoApiSlot slots[] = {
#define MONO_API_FUNCTION(result, name, parameters) {#name, reinterpret_cast<void**>(&g_MonoApi.name)},
#include "Runtime/Mono/MonoApiFunctions.h"
#undef MONO_API_FUNCTION
    };
    static_assert(sizeof(slots) / sizeof(slots[0]) == kMonoApiFunctionCount, "one slot per runtime function");
    return slots;
}

void ClearSlots()
{
    const MonoApiSlot* slots = GetMonoApiSlots();
    for (int i = 0; i < kMonoApiFunctionCount; ++i)
        *slots[i].address = nullptr;
}
} // namespace

bool LoadMonoApiTable(const EngineString& libraryPath)
{
    g_MonoApi.library = LoadDynamicLibrary(libraryPath, false);
    if (g_MonoApi.library == nullptr)
    {
        LogPrintf("Unable to load mono library from %s\n", libraryPath.c_str());
        return false;
    }
    const MonoApiSlot* slots = GetMonoApiSlots();
    bool resolved = true;
    for (int i = 0; i < kMonoApiFunctionCount; ++i)
    {
        *slots[i].address = LookupDynamicSymbol(g_MonoApi.library, EngineString(slots[i].name));
        if (*slots[i].address == nullptr)
        {
            LogPrintf("mono: function %s not found\n", slots[i].name);
            resolved = false;
        }
    }
    if (!resolved)
    {
        LogPrintf("mono: function lookup failed\n");
        UnloadMonoApiTable();
        return false;
    }
    return true;
}

void UnloadMonoApiTable()
{
    ClearSlots();
    if (g_MonoApi.library != nullptr)
    {
        UnloadDynamicLibrary(g_MonoApi.library);
        g_MonoApi.library = nullptr;
    }
}

bool IsMonoApiTableLoaded()
{
    if (g_MonoApi.library == nullptr)
        return false;
    const MonoApiSlot* slots = GetMonoApiSlots();
    for (int i = 0; i < kMonoApiFunctionCount; ++i)
        if (*slots[i].address == nullptr)
            return false;
    return true;
}
