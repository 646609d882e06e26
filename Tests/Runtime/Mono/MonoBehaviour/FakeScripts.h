#pragma once
// Script components without a scripting runtime: a class record whose method
// table has stand-in entries for the update methods a test asks for, and a
// stand-in managed instance, so that the component joins the update lists the
// way a real script would. No stand-in method is ever invoked by the tests
// that use them: they check lists and orders only.
#include <cstdint>
#include <deque>
#include <new>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ManagedHandle.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"

namespace orvix::test
{
struct FakeScript
{
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasLateUpdate = false;
    int32_t executionOrder = 0;
};

// A new record of a class of its own; the component that takes it holds the
// reference that frees it.
inline MonoScriptCache* MakeFakeScriptCache(const FakeScript& script)
{
    static uint64_t s_FakeClasses[4096];
    static uint32_t s_Next = 0;
    auto* klass = reinterpret_cast<MonoClass*>(&s_FakeClasses[s_Next++ % 4096]);
    void* block = AllocateMemory(sizeof(MonoScriptCache), 16, kMemScriptManager);
    auto* cache = new (block) MonoScriptCache();
    cache->m_Class = klass;
    cache->m_Key = ScriptCacheKeyOf(klass);
    cache->m_ScriptKind = kScriptKindBehaviour;
    cache->m_ExecutionOrder = script.executionOrder;
    (void)cache->m_Methods.resize_uninitialized(kScriptMethodFixedCount, true);
    for (MonoMethod*& method : cache->m_Methods)
        method = nullptr;
    static uint64_t s_StandInMethod;
    auto* standIn = reinterpret_cast<MonoMethod*>(&s_StandInMethod);
    if (script.hasUpdate)
        cache->m_Methods[kScriptUpdate] = standIn;
    if (script.hasFixedUpdate)
        cache->m_Methods[kScriptFixedUpdate] = standIn;
    if (script.hasLateUpdate)
        cache->m_Methods[kScriptLateUpdate] = standIn;
    return cache;
}

// A managed instance that stays alive: a wrapper pointing back at the
// component, held by a strong handle that no runtime frees.
inline void GiveFakeInstance(MonoBehaviour& behaviour)
{
    static std::deque<ScriptingWrapper> s_Wrappers;
    ScriptingWrapper& wrapper = s_Wrappers.emplace_back();
    wrapper.cachedNativePointer = &behaviour;
    ManagedHandle& handle = behaviour.GetManagedHandle();
    handle.handle = 0;
    handle.mode = kManagedHandleStrong;
    handle.target = &wrapper;
}

// A fake instance first, then the record (which copies the table once an
// instance exists).
inline void GiveFakeScript(MonoBehaviour& behaviour, const FakeScript& script)
{
    GiveFakeInstance(behaviour);
    MonoScriptCache* cache = MakeFakeScriptCache(script);
    // The record's first reference is the shared table's; the component's
    // own is the last one, and frees it.
    behaviour.SetScriptCache(cache);
}
} // namespace orvix::test
