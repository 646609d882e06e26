#include "Runtime/Mono/ManagedClassQueries.h"

#include <atomic>
#include <cstring>

#include "Runtime/Mono/MonoApiTable.h"

namespace
{
// Installed by the runtime loader before scripts run; read from any thread.
std::atomic<const ManagedClassQueryCalls*> g_ClassQueryCalls{nullptr};

const ManagedClassQueryCalls* Calls()
{
    return g_ClassQueryCalls.load(std::memory_order_acquire);
}
} // namespace

const ManagedClassQueryCalls* SetManagedClassQueryCalls(const ManagedClassQueryCalls* calls)
{
    return g_ClassQueryCalls.exchange(calls, std::memory_order_acq_rel);
}

ScriptingClass* GetManagedObjectClass(ManagedObjectRef object)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (object == nullptr || calls == nullptr || calls->classOfObject == nullptr)
        return nullptr;
    return calls->classOfObject(object);
}

ScriptingClass* ManagedClassFromType(ManagedObjectRef typeObject)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (typeObject == nullptr || calls == nullptr || calls->classFromType == nullptr)
        return nullptr;
    return calls->classFromType(typeObject);
}

ScriptingClass* GetManagedClassOfEngineType(const TypeRecord* type)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (type == nullptr || calls == nullptr || calls->classOfEngineType == nullptr)
        return nullptr;
    return calls->classOfEngineType(type);
}

bool IsManagedSubclassOf(ScriptingClass* klass, ScriptingClass* base)
{
    const ManagedClassQueryCalls* calls = Calls();
    if (klass == nullptr || base == nullptr)
        return false;
    if (klass == base)
        return true;
    return calls != nullptr && calls->isSubclassOf != nullptr && calls->isSubclassOf(klass, base);
}

namespace
{
bool OptionsAllow(MonoMethodSignature* signature, int32_t options)
{
    if ((options & (kManagedMethodInstanceOnly | kManagedMethodStaticOnly | kManagedMethodWithoutParameters)) == 0)
        return true;
    MonoApiTable& mono = GetMonoApi();
    const bool instance = mono.mono_signature_is_instance(signature) != 0;
    if ((options & kManagedMethodStaticOnly) != 0)
    {
        if (instance || (options & kManagedMethodInstanceOnly) != 0)
            return false;
    }
    else if ((options & kManagedMethodInstanceOnly) != 0 && !instance)
    {
        return false;
    }
    return (options & kManagedMethodWithoutParameters) == 0 || mono.mono_signature_get_param_count(signature) == 0;
}
} // namespace

MonoMethod* QueryManagedMethod(MonoClass* klass, const char* name, int32_t parameterCount, int32_t options)
{
    if (name == nullptr)
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    for (; klass != nullptr; klass = mono.mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono.mono_class_get_methods(klass, &iterator))
        {
            const char* methodName = mono.mono_method_get_name(method);
            if (methodName == nullptr || methodName[0] != name[0] || std::strcmp(methodName, name) != 0)
                continue;
            MonoMethodSignature* signature = mono.mono_method_signature(method);
            if (parameterCount != -1 &&
                (signature == nullptr || int32_t(mono.mono_signature_get_param_count(signature)) != parameterCount))
                continue;
            if (mono.orvix_mono_method_is_generic(method) != 0 && mono.orvix_mono_method_is_inflated(method) == 0)
                continue;
            // A method whose signature does not load ends the search.
            if (signature == nullptr)
                return nullptr;
            if (!OptionsAllow(signature, options))
                continue;
            return method;
        }
        if ((options & kManagedMethodThisClassOnly) != 0)
            return nullptr;
    }
    return nullptr;
}
