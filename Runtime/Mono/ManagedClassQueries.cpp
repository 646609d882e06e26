#include "Runtime/Mono/ManagedClassQueries.h"

#include <atomic>
#include <cstring>

#include "Runtime/Logging/LogMessage.h"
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

namespace
{
// The table is filled on the main thread before any script runs; an empty
// slot means no runtime is loaded.
bool RuntimeLoaded()
{
    return GetMonoApi().mono_object_get_class != nullptr;
}
} // namespace

MonoClass* GetManagedObjectMonoClass(ManagedObjectRef object)
{
    if (object == nullptr || !RuntimeLoaded())
        return nullptr;
    return GetMonoApi().mono_object_get_class(reinterpret_cast<MonoObject*>(object));
}

const char* GetManagedClassName(MonoClass* klass)
{
    return klass != nullptr && RuntimeLoaded() ? GetMonoApi().mono_class_get_name(klass) : "";
}

const char* GetManagedClassNamespace(MonoClass* klass)
{
    return klass != nullptr && RuntimeLoaded() ? GetMonoApi().mono_class_get_namespace(klass) : "";
}

MonoClass* GetManagedClassParent(MonoClass* klass)
{
    return klass != nullptr && RuntimeLoaded() ? GetMonoApi().mono_class_get_parent(klass) : nullptr;
}

bool IsManagedAbstract(MonoClass* klass)
{
    return klass != nullptr && RuntimeLoaded() && GetMonoApi().mono_orvix_class_is_abstract(klass) != 0;
}

bool IsManagedSubclassOf(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && RuntimeLoaded() &&
           GetMonoApi().mono_class_is_subclass_of(klass, base, 1) != 0;
}

bool IsManagedSubclassOfNoInterfaces(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && RuntimeLoaded() &&
           GetMonoApi().mono_class_is_subclass_of(klass, base, 0) != 0;
}

MonoClass* ManagedClassFromMonoType(MonoType* type)
{
    return type != nullptr && RuntimeLoaded() ? GetMonoApi().mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ManagedClassFromTypeObject(ManagedObjectRef typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    MonoType* handle = *reinterpret_cast<MonoType**>(reinterpret_cast<uint8_t*>(typeObject) +
                                                      sizeof(ScriptingObjectHeader));
    return ManagedClassFromMonoType(handle);
}

void SetManagedClassUserData(MonoClass* klass, void* data)
{
    if (klass != nullptr && RuntimeLoaded())
        GetMonoApi().mono_class_set_userdata(klass, data);
}

void* GetManagedClassUserData(MonoClass* klass)
{
    return klass != nullptr && RuntimeLoaded() ? GetMonoApi().mono_class_get_userdata(klass) : nullptr;
}

void* GetManagedClassUserDataOfType(ManagedObjectRef typeObject)
{
    return GetManagedClassUserData(ManagedClassFromTypeObject(typeObject));
}

const char* GetManagedMethodName(MonoMethod* method)
{
    return method != nullptr && RuntimeLoaded() ? GetMonoApi().mono_method_get_name(method) : "";
}

int32_t GetManagedMethodParamCount(MonoMethod* method)
{
    if (method == nullptr || !RuntimeLoaded())
        return 0;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    return signature != nullptr ? int32_t(mono.mono_signature_get_param_count(signature)) : 0;
}

MonoType* GetManagedMethodParamType(MonoMethod* method, int32_t index)
{
    if (method == nullptr || index < 0 || !RuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    if (signature == nullptr)
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int32_t step = 0; step <= index; ++step)
    {
        type = mono.mono_signature_get_params(signature, &iterator);
        if (type == nullptr)
            return nullptr;
    }
    return type;
}

bool IsManagedInstanceMethod(MonoMethod* method)
{
    if (method == nullptr || !RuntimeLoaded())
        return false;
    MonoApiTable& mono = GetMonoApi();
    MonoMethodSignature* signature = mono.mono_method_signature(method);
    return signature != nullptr && mono.mono_signature_is_instance(signature) != 0;
}

MonoMethod* EnsureManagedMethodSignature(MonoMethod* method)
{
    if (method == nullptr || !RuntimeLoaded())
        return method;
    MonoApiTable& mono = GetMonoApi();
    if (mono.mono_method_signature(method) != nullptr)
        return method;
    MonoException* error = mono.mono_orvix_loader_get_last_error_and_error_prepare_exception();
    LogManagedException(reinterpret_cast<ScriptingException*>(error), 0, nullptr, true);
    return nullptr;
}

MonoObject* InvokeManagedMethod(MonoMethod* method, void* target, void** arguments, MonoObject** exception)
{
    return GetMonoApi().mono_runtime_invoke(method, target, arguments, exception);
}

MonoThread* GetCurrentManagedThread()
{
    if (!RuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    // The runtime knows a thread only once it was attached, and an attached
    // thread always has a current domain.
    return mono.mono_domain_get() != nullptr ? mono.mono_thread_current() : nullptr;
}

ManagedObjectRef NewManagedObject(MonoClass* klass)
{
    if (klass == nullptr || !RuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ManagedObjectRef>(mono.mono_object_new(mono.mono_domain_get(), klass));
}

void RunDefaultConstructor(ManagedObjectRef object, ScriptingException** exception)
{
    MonoClass* klass = GetManagedObjectMonoClass(object);
    if (klass == nullptr)
        return;
    MonoApiTable& mono = GetMonoApi();
    MonoMethod* constructor = nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono.mono_class_get_methods(klass, &iterator))
    {
        const char* name = mono.mono_method_get_name(method);
        if (name != nullptr && std::strcmp(name, ".ctor") == 0 && GetManagedMethodParamCount(method) == 0)
        {
            constructor = method;
            break;
        }
    }
    if (constructor == nullptr)
    {
        *exception = nullptr;
        return;
    }
    if (GetCurrentManagedThread() == nullptr)
    {
        LogMessage("Thread is not attached to scripting runtime", 0, "", __LINE__, kLogModeError | kLogModeNoStackTrace,
                   0, 0, 0);
        return;
    }
    MonoObject* thrown = nullptr;
    mono.mono_runtime_invoke(constructor, object, nullptr, &thrown);
    *exception = reinterpret_cast<ScriptingException*>(thrown);
}

ManagedObjectRef NewManagedObjectWithConstructor(MonoClass* klass)
{
    ManagedObjectRef object = NewManagedObject(klass);
    if (object == nullptr)
        return nullptr;
    ScriptingException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr, true);
    return object;
}
