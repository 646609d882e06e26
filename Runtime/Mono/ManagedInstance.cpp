#include "Runtime/Mono/ManagedInstance.h"

#include <atomic>
#include <cstring>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

namespace
{
// Installed by the runtime loader before scripts run; read from any thread.
std::atomic<const ManagedInstanceRuntimeCalls*> g_InstanceCalls{nullptr};
} // namespace

ScriptingWrapper* GetManagedInstance(const ManagedHandle& handle)
{
    if (handle.mode == kManagedHandleStrong && handle.target != nullptr)
        return handle.target;
    if (handle.handle == -1)
        return nullptr;
    return GetManagedHandleTarget(handle.handle);
}

const ManagedInstanceRuntimeCalls* SetManagedInstanceRuntimeCalls(const ManagedInstanceRuntimeCalls* calls)
{
    return g_InstanceCalls.exchange(calls, std::memory_order_acq_rel);
}

int32_t GetManagedInstanceSize(ScriptingWrapper* instance)
{
    const ManagedInstanceRuntimeCalls* calls = g_InstanceCalls.load(std::memory_order_acquire);
    if (instance == nullptr || calls == nullptr || calls->instanceSize == nullptr)
        return 0;
    return calls->instanceSize(instance);
}

namespace
{
// The table is filled on the main thread before any script runs; an empty
// slot means no runtime is loaded.
bool RuntimeLoaded()
{
    return GetMonoApi().mono_object_get_class != nullptr;
}

MonoObject* AsMonoObject(ScriptingWrapper* object)
{
    return reinterpret_cast<MonoObject*>(object);
}

int32_t BoxedTypeKind(ScriptingWrapper* boxed)
{
    return GetManagedTypeKind(GetManagedClassType(GetManagedObjectMonoClass(boxed)));
}

// Type kinds of the runtime's type enumeration.
constexpr int32_t kManagedTypeBoolean = 2;
constexpr int32_t kManagedTypeInt32 = 8;
} // namespace

int32_t GetManagedObjectSize(ScriptingWrapper* object)
{
    return object != nullptr && RuntimeLoaded() ? int32_t(GetMonoApi().mono_object_get_size(AsMonoObject(object))) : 0;
}

ScriptingWrapper* NewManagedObjectBound(MonoClass* klass, Object* native)
{
    ScriptingWrapper* object = NewManagedObject(klass);
    return object != nullptr ? BindManagedWrapper(object, native) : nullptr;
}

ScriptingWrapper* NewManagedObjectConstructed(MonoClass* klass, ScriptingException** exception)
{
    ScriptingWrapper* object = NewManagedObject(klass);
    if (object != nullptr)
        RunDefaultConstructor(object, exception);
    return object;
}

ScriptingWrapper* NewManagedObjectBoundConstructed(MonoClass* klass, Object* native, ScriptingException** exception)
{
    ScriptingWrapper* object = NewManagedObjectBound(klass, native);
    if (object != nullptr)
        RunDefaultConstructor(object, exception);
    return object;
}

void RunDefaultConstructorAndLog(ScriptingWrapper* object)
{
    if (object == nullptr)
        return;
    ScriptingException* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr, true);
}

void RunManagedObjectInitializer(ScriptingWrapper* object)
{
    if (object != nullptr && RuntimeLoaded())
        GetMonoApi().mono_runtime_object_init(AsMonoObject(object));
}

ScriptingWrapper* BoxManagedValue(MonoClass* klass, void* value)
{
    if (klass == nullptr || !RuntimeLoaded())
        return nullptr;
    MonoApiTable& mono = GetMonoApi();
    return reinterpret_cast<ScriptingWrapper*>(mono.mono_value_box(mono.mono_domain_get(), klass, value));
}

ScriptingWrapper* BoxManagedBool(bool value)
{
    if (!RuntimeLoaded())
        return nullptr;
    uint8_t byte = value ? 1 : 0;
    return BoxManagedValue(GetMonoApi().mono_get_boolean_class(), &byte);
}

ScriptingWrapper* BoxManagedInt32(int32_t value)
{
    return RuntimeLoaded() ? BoxManagedValue(GetMonoApi().mono_get_int32_class(), &value) : nullptr;
}

ScriptingWrapper* BoxManagedUInt32(uint32_t value)
{
    return BoxManagedValue(FindManagedClassInImage(GetCorlibImage(), "System", "UInt32"), &value);
}

void* UnboxManagedObject(ScriptingWrapper* boxed)
{
    return boxed != nullptr && RuntimeLoaded() ? GetMonoApi().mono_object_unbox(AsMonoObject(boxed)) : nullptr;
}

bool ReadBoxedBool(ScriptingWrapper* boxed)
{
    if (boxed == nullptr || BoxedTypeKind(boxed) != kManagedTypeBoolean)
        return false;
    return *(reinterpret_cast<const uint8_t*>(boxed) + sizeof(ScriptingObjectHeader)) != 0;
}

int32_t ReadBoxedInt32(ScriptingWrapper* boxed)
{
    if (boxed == nullptr || BoxedTypeKind(boxed) != kManagedTypeInt32)
        return -1;
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(boxed) + sizeof(ScriptingObjectHeader), sizeof value);
    return value;
}

MonoDomain* GetManagedDomain()
{
    return RuntimeLoaded() ? GetMonoApi().mono_domain_get() : nullptr;
}

MonoDomain* GetRootManagedDomain()
{
    return RuntimeLoaded() ? GetMonoApi().mono_get_root_domain() : nullptr;
}

bool HasCurrentManagedDomain()
{
    return GetManagedDomain() != nullptr;
}

MonoThread* AttachManagedThread(MonoDomain* domain)
{
    return RuntimeLoaded() ? GetMonoApi().mono_thread_attach(domain) : nullptr;
}

void DetachManagedThread(MonoThread* thread)
{
    if (thread != nullptr && RuntimeLoaded())
        GetMonoApi().mono_thread_detach(thread);
}

void CollectManagedGarbage(int32_t generation)
{
    if (RuntimeLoaded())
        GetMonoApi().mono_gc_collect(generation);
}

int32_t GetManagedGCMaxGeneration()
{
    return RuntimeLoaded() ? GetMonoApi().mono_gc_max_generation() : 0;
}

int64_t GetManagedGCUsedSize()
{
    return RuntimeLoaded() ? GetMonoApi().mono_gc_get_used_size() : 0;
}

int64_t GetManagedGCHeapSize()
{
    return RuntimeLoaded() ? GetMonoApi().mono_gc_get_heap_size() : 0;
}

bool IsManagedDebuggerAttached()
{
    return RuntimeLoaded() && GetMonoApi().mono_is_debugger_attached() != 0;
}
