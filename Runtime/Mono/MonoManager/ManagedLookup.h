#pragma once
// Managed classes and methods by name, for every subsystem's scripting glue,
// and the two lists through which the caches of looked-up classes are
// refilled after each assembly load and cleared before each unload.
#include <cstdint>

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/ScriptingRuntime.h"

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
// The class without nesting, then FindManagedMethodOnClass.
MonoMethod* FindManagedMethodFlat(const char* assembly, const char* nameSpace, const char* className,
                                  const char* method);
// The first method of that name in the class or its ancestors that the
// options (ManagedMethodSearchOptions) allow.
MonoMethod* FindManagedMethodWithOptions(MonoClass* klass, const char* method, int32_t options);
MonoMethod* FindManagedMethodByNameWithOptions(const char* assembly, const char* nameSpace, const char* className,
                                               const char* method, int32_t options);
// Each class alone from the class up; the stop class itself is never searched
// (the starting class always is).
MonoMethod* FindManagedMethodInHierarchy(const char* method, MonoClass* klass, MonoClass* stop);
// The class, or the nearest parent that is neither generic nor an instance
// of a generic class; the stop class ends the walk.
MonoClass* NearestNonGenericAncestor(MonoClass* klass, MonoClass* stop);
// "Dictionary`2" of the core library.
bool IsGenericDictionaryClass(MonoClass* klass);

// Questions asked of the core module's "AttributeHelperEngine" about a script
// class; an exception is logged and gives the empty answer. The execution
// order is asked by GetDefaultExecutionOrderFor of ManagedClassQueries.h,
// which the script cache below this library shares.
MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* klass);
ScriptingWrapper* GetRequiredComponents(MonoClass* klass);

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
// The refill list, then the standard managed classes.
void RunClassCacheRefillCallbacks();
// The clear list, then the standard managed classes zeroed.
void RunClassCacheClearCallbacks();
// From the core library (and the core table for the engine module image);
// a missing class is reported and its field stays null.
void FillStandardManagedClasses();
