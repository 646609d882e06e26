#include "Runtime/Mono/ManagedClassQueries.h"

#include <atomic>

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
