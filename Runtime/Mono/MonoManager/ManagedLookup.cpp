#include "Runtime/Mono/MonoManager/ManagedLookup.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
// Zeroed by static initialisation, before any module registers.
constinit ClassCacheCallbackList g_RefillList;
constinit ClassCacheCallbackList g_ClearList;

void LogLookupError(const char* format, const char* a, const char* b, const char* c, const char* d = "")
{
    char message[1024];
    std::snprintf(message, sizeof message, format, a, b, c, d);
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

MonoClass* FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr)
        return nullptr;
    return manager->FindClass(EngineString(name), EngineString(nameSpace), EngineString(assembly));
}

MonoClass* FindNestedClass(MonoClass* outer, const char* name, size_t length)
{
    MonoApiTable& mono = GetMonoApi();
    void* iterator = nullptr;
    while (MonoClass* nested = mono.mono_class_get_nested_types(outer, &iterator))
    {
        const char* nestedName = mono.mono_class_get_name(nested);
        if (nestedName != nullptr && std::strlen(nestedName) == length && std::memcmp(nestedName, name, length) == 0)
            return nested;
    }
    return nullptr;
}
} // namespace

MonoClass* FindManagedClass(const char* assembly, const char* nameSpace, const char* name)
{
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, nameSpace, name);
    const EngineString first(name, static_cast<size_t>(slash - name));
    MonoClass* found = FindClassInAssembly(assembly, nameSpace, first.c_str());
    for (const char* segment = slash + 1; found != nullptr && *segment != '\0';)
    {
        const char* end = std::strchr(segment, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - segment) : std::strlen(segment);
        found = FindNestedClass(found, segment, length);
        segment = end != nullptr ? end + 1 : segment + length;
    }
    return found;
}

MonoClass* FindManagedClassOrLog(const char* assembly, const char* nameSpace, const char* name)
{
    MonoClass* found = FindManagedClass(assembly, nameSpace, name);
    if (found == nullptr)
        LogLookupError("Unable to find type [%s]%s.%s", assembly, nameSpace, name);
    return found;
}

MonoMethod* FindManagedMethodOnClass(MonoClass* klass, const char* method)
{
    return klass != nullptr ? FindMethodInClassOrBases(klass, method) : nullptr;
}

MonoMethod* FindManagedMethodQuiet(const char* assembly, const char* nameSpace, const char* className,
                                   const char* method)
{
    return FindManagedMethodOnClass(FindManagedClass(assembly, nameSpace, className), method);
}

MonoMethod* FindManagedMethod(const char* assembly, const char* nameSpace, const char* className, const char* method)
{
    MonoMethod* found = FindManagedMethodQuiet(assembly, nameSpace, className, method);
    if (found == nullptr)
        LogLookupError("Unable to find method %s in [%s]%s.%s", method, assembly, nameSpace, className);
    return found;
}

MonoMethod* FindCorlibMethod(const char* nameSpace, const char* className, const char* method)
{
    MonoMethod* found = nullptr;
    if (IsScriptingRuntimeInitialized())
    {
        MonoApiTable& mono = GetMonoApi();
        found = FindManagedMethodOnClass(mono.mono_class_from_name(mono.mono_get_corlib(), nameSpace, className),
                                         method);
    }
    if (found == nullptr)
        LogLookupError("Unable to find method %s in corlib %s.%s", method, nameSpace, className);
    return found;
}

void ClassCacheCallbackList::Register(Callback callback)
{
    void* const stored = reinterpret_cast<void*>(callback);
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].callback == stored && m_Entries[i].userData == nullptr)
            return;
    }
    if (m_Count >= kMaxCallback)
    {
        LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return;
    }
    m_Entries[m_Count] = {stored, nullptr, false};
    ++m_Count;
}

void ClassCacheCallbackList::Run() const
{
    // The count is read again before each entry.
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.takesUserData)
            reinterpret_cast<CallbackWithData>(entry.callback)(entry.userData);
        else
            reinterpret_cast<Callback>(entry.callback)();
    }
}

ClassCacheCallbackList& GetClassCacheRefillList()
{
    return g_RefillList;
}

ClassCacheCallbackList& GetClassCacheClearList()
{
    return g_ClearList;
}

void RegisterManagedClassCacheCallbacks(ClassCacheCallbackList::Callback refill, ClassCacheCallbackList::Callback clear)
{
    if (refill == nullptr || clear == nullptr)
        return;
    g_RefillList.Register(refill);
    g_ClearList.Register(clear);
}

void RunClassCacheRefillCallbacks()
{
    g_RefillList.Run();
}

void RunClassCacheClearCallbacks()
{
    g_ClearList.Run();
}
