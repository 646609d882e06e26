#include "Runtime/Files/DynamicLibrary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// One loaded library; the nodes form a list kept in byte-wise name order.
struct LibraryNode
{
    explicit LibraryNode(const EngineString& libraryName) : name(libraryName) {}
    EngineString name;
    void* handle = nullptr;
    LibraryNode* next = nullptr;
};

struct LibraryMap
{
    LibraryNode* first = nullptr;
};

// The registry's holder: the map, created on first use or at start-up.
// No lock: libraries load and unload during start-up and shutdown, one call
// at a time (callers from other threads serialise themselves).
struct LibraryMapHolder
{
    LibraryMap* map;
    MemoryLabel label;
    size_t alignment;
};

LibraryMapHolder g_LibraryMapHolder = {nullptr, kMemManager, 16};

int CompareNames(const EngineString& a, const EngineString& b)
{
    const size_t shorter = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.c_str(), b.c_str(), shorter);
    if (order != 0)
        return order;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

LibraryMap& GetMap()
{
    if (g_LibraryMapHolder.map == nullptr)
        InitializeDynamicLibraryRegistry(&g_LibraryMapHolder);
    return *g_LibraryMapHolder.map;
}

LibraryNode* FindNode(const EngineString& name)
{
    for (LibraryNode* node = GetMap().first; node != nullptr; node = node->next)
    {
        if (CompareNames(node->name, name) == 0)
            return node;
    }
    return nullptr;
}

void InsertNode(const EngineString& name, void* handle)
{
    LibraryNode* node =
        new (g_LibraryMapHolder.label, g_LibraryMapHolder.alignment, __FILE__, __LINE__) LibraryNode(name);
    if (node == nullptr)
        return;
    node->handle = handle;
    LibraryNode** place = &GetMap().first;
    while (*place != nullptr && CompareNames((*place)->name, name) < 0)
        place = &(*place)->next;
    node->next = *place;
    *place = node;
}

void EraseNode(LibraryNode* target)
{
    for (LibraryNode** place = &GetMap().first; *place != nullptr; place = &(*place)->next)
    {
        if (*place == target)
        {
            *place = target->next;
            DeleteLabelled(target, g_LibraryMapHolder.label);
            return;
        }
    }
}

RegisterRuntimeInitializeAndCleanup g_RegisterDynamicLibraryRegistry(&InitializeDynamicLibraryRegistry,
                                                                     &CleanupDynamicLibraryRegistry, 0,
                                                                     &g_LibraryMapHolder);
} // namespace

void InitializeDynamicLibraryRegistry(void* userData)
{
    LibraryMapHolder* holder = userData != nullptr ? static_cast<LibraryMapHolder*>(userData) : &g_LibraryMapHolder;
    if (holder->map == nullptr)
        holder->map = new (holder->label, holder->alignment, __FILE__, __LINE__) LibraryMap();
}

void CleanupDynamicLibraryRegistry(void* userData)
{
    LibraryMapHolder* holder = userData != nullptr ? static_cast<LibraryMapHolder*>(userData) : &g_LibraryMapHolder;
    if (holder->map == nullptr)
        return;
    // The libraries stay loaded until the process ends: code of theirs may still run.
    LibraryNode* node = holder->map->first;
    while (node != nullptr)
    {
        LibraryNode* next = node->next;
        DeleteLabelled(node, holder->label);
        node = next;
    }
    DeleteLabelled(holder->map, holder->label);
    holder->map = nullptr;
}

bool DynamicLibraryRegistryExists()
{
    return g_LibraryMapHolder.map != nullptr;
}

void* LoadDynamicLibrary(const EngineString& name, bool global)
{
    GetMap();
    if (g_LibraryMapHolder.map == nullptr)
        return nullptr;
    if (LibraryNode* node = FindNode(name))
        return node->handle;
    void* handle = dlopen(name.c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : 0));
    if (handle == nullptr)
        return nullptr;
    InsertNode(name, handle);
    return handle;
}

void* LookupDynamicSymbol(void* library, const EngineString& symbol)
{
    dlerror();
    void* address = dlsym(library, symbol.c_str());
    const char* error = dlerror();
    if (address != nullptr && error == nullptr)
        return address;
    char message[1024];
    std::snprintf(message, sizeof(message), "Could not load symbol %s : %s\n", symbol.c_str(),
                  error != nullptr ? error : "");
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return address;
}

void* FindDynamicSymbol(void* library, const char* symbol)
{
    if (library == nullptr || symbol == nullptr)
        return nullptr;
    return dlsym(library, symbol);
}

EngineString TakeDynamicLibraryError()
{
    const char* error = dlerror();
    return EngineString(error != nullptr ? error : "");
}

void* LoadDynamicSymbol(const EngineString& library, const EngineString& symbol)
{
    void* handle = LoadDynamicLibrary(library, false);
    if (handle == nullptr)
        return nullptr;
    return LookupDynamicSymbol(handle, symbol);
}

bool LoadDynamicSymbols(const char* library, ...)
{
    va_list arguments;
    va_start(arguments, library);
    const EngineString libraryName(library != nullptr ? library : "");
    bool complete = true;
    while (const char* symbolName = va_arg(arguments, const char*))
    {
        void** address = va_arg(arguments, void**);
        void* handle = LoadDynamicLibrary(libraryName, false);
        *address = handle != nullptr ? LookupDynamicSymbol(handle, EngineString(symbolName)) : nullptr;
        if (*address == nullptr)
        {
            complete = false;
            break;
        }
    }
    va_end(arguments);
    return complete;
}

void* FindLoadedDynamicLibrary(const EngineString& name)
{
    GetMap();
    if (g_LibraryMapHolder.map == nullptr)
        return nullptr;
    if (LibraryNode* node = FindNode(name))
        return node->handle;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    InsertNode(name, handle);
    return handle;
}

void UnloadDynamicLibrary(void* library)
{
    if (g_LibraryMapHolder.map == nullptr)
        return;
    for (LibraryNode* node = g_LibraryMapHolder.map->first; node != nullptr; node = node->next)
    {
        if (node->handle == library)
        {
            dlclose(node->handle);
            EraseNode(node);
            return;
        }
    }
}

void UnloadDynamicLibraryByName(const EngineString& name)
{
    if (g_LibraryMapHolder.map == nullptr)
        return;
    LibraryNode* node = FindNode(name);
    if (node == nullptr)
        return;
    if (node->handle != nullptr)
        dlclose(node->handle);
    EraseNode(node);
}

EngineString AppendLibraryExtension(const EngineString& name)
{
    EngineString result(name);
    result += ".so";
    return result;
}
