#include "Runtime/Mono/ObjectApi/ScriptMethods.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/ScriptableObjects/ScriptableObjectCreation.h"

namespace
{
struct CachedMethod
{
    MonoClass* klass;
    uint32_t nameHash;
    EngineString name;
    MonoMethod* method;
};

// Open addressing over indices into the entry list; -1 marks a free slot.
struct ScriptMethodCache
{
    dynamic_array<CachedMethod> entries{kMemLazyScriptCache};
    dynamic_array<int32_t> slots{kMemLazyScriptCache};

    void Clear()
    {
        entries.clear();
        slots.clear();
    }
};

ScriptMethodCache* g_Cache = nullptr;

uint32_t HashName(const char* name)
{
    // FNV-1a: names are short and hashed once per lookup.
    uint32_t hash = 2166136261u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
        hash = (hash ^ *c) * 16777619u;
    return hash;
}

uint32_t SlotHash(MonoClass* klass, uint32_t nameHash)
{
    const uint64_t mixed = (uint64_t(reinterpret_cast<uintptr_t>(klass)) * 0x9E3779B97F4A7C15ull) ^ nameHash;
    return uint32_t(mixed ^ (mixed >> 32));
}

void Rebuild(ScriptMethodCache& cache, size_t slotCount)
{
    cache.slots.clear();
    if (!cache.slots.resize_uninitialized(slotCount))
        return;
    for (int32_t& slot : cache.slots)
        slot = -1;
    for (size_t i = 0; i < cache.entries.size(); ++i)
    {
        const CachedMethod& entry = cache.entries[i];
        size_t position = SlotHash(entry.klass, entry.nameHash) & (slotCount - 1);
        while (cache.slots[position] != -1)
            position = (position + 1) & (slotCount - 1);
        cache.slots[position] = int32_t(i);
    }
}

// Methods of unloaded classes must not be found again.
void ClearScriptMethodCache()
{
    if (g_Cache != nullptr)
        g_Cache->Clear();
}

void CreateScriptMethodCache(void*)
{
    if (g_Cache != nullptr)
        return;
    g_Cache = new (kMemLazyScriptCache, 16, "", __LINE__) ScriptMethodCache();
    GetEngineCallbacks().assemblyReloadCompleted.Register(&ClearScriptMethodCache);
}

void DestroyScriptMethodCache(void*)
{
    if (g_Cache == nullptr)
        return;
    GetEngineCallbacks().assemblyReloadCompleted.Unregister(&ClearScriptMethodCache);
    DeleteLabelled(g_Cache, kMemLazyScriptCache);
    g_Cache = nullptr;
}

const RegisterRuntimeInitializeAndCleanup s_ScriptMethodCache(&CreateScriptMethodCache, &DestroyScriptMethodCache, 0);

void LogCallFailure(const MonoBehaviour& behaviour, MonoMethod* method, const char* detail)
{
    const char* name = GetManagedMethodName(method);
    EngineString text = PrintfToString("Failed to call function %s of class %s\n", name,
                                       GetManagedClassName(behaviour.GetScriptClass()));
    if (detail != nullptr)
        text.append(detail);
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, behaviour.GetInstanceID(), 0, 0);
}

void CallOnInstance(const MonoBehaviour& behaviour, MonoMethod* method, void* instance, void** arguments)
{
    MonoObject* exception = nullptr;
    InvokeManagedMethod(method, instance, arguments, &exception);
    if (exception != nullptr)
        LogManagedException(reinterpret_cast<ScriptingException*>(exception), behaviour.GetInstanceID(), nullptr,
                            true);
}
} // namespace

MonoMethod* GetScriptMethodByName(MonoClass* klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    ScriptMethodCache* cache = g_Cache;
    if (cache == nullptr)
        return QueryManagedMethod(klass, name, -1, kManagedMethodInstanceOnly);
    const uint32_t nameHash = HashName(name);
    const size_t slotCount = cache->slots.size();
    if (slotCount != 0)
    {
        for (size_t position = SlotHash(klass, nameHash) & (slotCount - 1); cache->slots[position] != -1;
             position = (position + 1) & (slotCount - 1))
        {
            const CachedMethod& entry = cache->entries[size_t(cache->slots[position])];
            if (entry.klass == klass && entry.nameHash == nameHash && std::strcmp(entry.name.c_str(), name) == 0)
                return entry.method;
        }
    }
    MonoMethod* method = QueryManagedMethod(klass, name, -1, kManagedMethodInstanceOnly);
    if (!cache->entries.push_back(
            CachedMethod{klass, nameHash, EngineString(name, std::strlen(name), kMemLazyScriptCache), method}))
        return method;
    // At most half full, so every probe ends at a free slot.
    if (cache->entries.size() * 2 > slotCount)
        Rebuild(*cache, slotCount == 0 ? 64 : slotCount * 2);
    else
    {
        size_t position = SlotHash(klass, nameHash) & (slotCount - 1);
        while (cache->slots[position] != -1)
            position = (position + 1) & (slotCount - 1);
        cache->slots[position] = int32_t(cache->entries.size() - 1);
    }
    return method;
}

ManagedObjectRef ScriptInstanceOf(const MonoBehaviour& behaviour)
{
    // Script components get no wrapper on demand: this is the bound instance.
    return GetManagedWrapper(const_cast<MonoBehaviour*>(&behaviour), behaviour.GetManagedHandle());
}

int32_t ScriptKindOf(const MonoBehaviour& behaviour)
{
    MonoClass* klass = behaviour.GetScriptClass();
    if (klass == nullptr)
        return -1;
    MonoClass* scriptable = GetScriptBaseClasses().scriptableObject;
    return scriptable != nullptr && IsManagedSubclassOfNoInterfaces(klass, scriptable) ? 1 : 0;
}

void InvokeMessageMethod(MonoBehaviour& behaviour, MonoMethod* method, ManagedObjectRef argument)
{
    ManagedObjectRef instance = ScriptInstanceOf(behaviour);
    if (instance == nullptr || method == nullptr)
        return;
    const int32_t parameterCount = GetManagedMethodParamCount(method);
    if (parameterCount == 0)
    {
        CallOnInstance(behaviour, method, instance, nullptr);
        return;
    }
    const char* name = GetManagedMethodName(method);
    if (parameterCount != 1)
    {
        const EngineString detail =
            argument != nullptr
                ? PrintfToString("Calling function %s with 1 parameter but the function requires %d.", name,
                                 parameterCount)
                : PrintfToString("Calling function %s with no parameters but the function requires %d.", name,
                                 parameterCount);
        LogCallFailure(behaviour, method, detail.c_str());
        return;
    }
    MonoClass* parameterClass = ManagedClassFromMonoType(GetManagedMethodParamType(method, 0));
    const bool valueParameter = parameterClass != nullptr && IsManagedValueType(parameterClass);
    if (argument == nullptr)
    {
        if (valueParameter)
        {
            const EngineString detail = PrintfToString(
                "Calling function %s with no parameters but the function requires %d.", name, parameterCount);
            LogCallFailure(behaviour, method, detail.c_str());
            return;
        }
        void* arguments[1] = {nullptr};
        CallOnInstance(behaviour, method, instance, arguments);
        return;
    }
    MonoClass* argumentClass = GetManagedObjectMonoClass(argument);
    if (parameterClass == nullptr || !IsManagedSubclassOf(argumentClass, parameterClass))
    {
        LogCallFailure(behaviour, method, nullptr);
        return;
    }
    // A value-type parameter takes the boxed value's contents.
    void* arguments[1] = {valueParameter ? GetMonoApi().mono_object_unbox(reinterpret_cast<MonoObject*>(argument))
                                         : static_cast<void*>(argument)};
    CallOnInstance(behaviour, method, instance, arguments);
}

void CallInvokedMethod(MonoBehaviour& behaviour, const char* name)
{
    ManagedObjectRef instance = ScriptInstanceOf(behaviour);
    if (instance == nullptr)
        return;
    MonoMethod* method = QueryManagedMethod(behaviour.GetScriptClass(), name, -1, kManagedMethodWithoutParameters);
    if (method == nullptr)
        return;
    CallOnInstance(behaviour, method, IsManagedInstanceMethod(method) ? instance : nullptr, nullptr);
}
