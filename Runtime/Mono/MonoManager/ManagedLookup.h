#pragma once
// Managed classes and methods by name, for every subsystem's scripting glue,
// and the two lists through which the caches of looked-up classes are
// refilled after each assembly load and cleared before each unload.
#include <cstdint>

#include "Runtime/Mono/MonoApiTable.h"

// A name with "/" names a nested class, outer name first; silent.
MonoClass* FindManagedClass(const char* assembly, const char* nameSpace, const char* name);
// As FindManagedClass; a miss is logged.
MonoClass* FindManagedClassOrLog(const char* assembly, const char* nameSpace, const char* name);
// First method of that name (any parameter count) in the class or its bases.
MonoMethod* FindManagedMethodOnClass(MonoClass* klass, const char* method);
MonoMethod* FindManagedMethodQuiet(const char* assembly, const char* nameSpace, const char* className,
                                   const char* method);
// As FindManagedMethodQuiet; a miss is logged.
MonoMethod* FindManagedMethod(const char* assembly, const char* nameSpace, const char* className, const char* method);
MonoMethod* FindCorlibMethod(const char* nameSpace, const char* className, const char* method);

class ClassCacheCallbackList
{
public:
    using Callback = void (*)();
    using CallbackWithData = void (*)(void* userData);
    static constexpr uint32_t kMaxCallback = 65;

    // A callback already held (without user data) is not added again; past
    // the limit the registration is refused with an error.
    void Register(Callback callback);
    // In registration order; an entry added by a running callback runs in
    // the same pass.
    void Run() const;
    uint32_t Count() const { return m_Count; }
    // For tests: forgets every entry.
    void Clear() { m_Count = 0; }

private:
    struct Entry
    {
        void* callback;
        void* userData;
        bool takesUserData;
    };
    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
};

ClassCacheCallbackList& GetClassCacheRefillList();
ClassCacheCallbackList& GetClassCacheClearList();
// Both are required; each list takes its own callback independently.
void RegisterManagedClassCacheCallbacks(ClassCacheCallbackList::Callback refill,
                                        ClassCacheCallbackList::Callback clear);
void RunClassCacheRefillCallbacks();
void RunClassCacheClearCallbacks();
