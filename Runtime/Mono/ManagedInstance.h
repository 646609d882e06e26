#pragma once
// The managed instance behind an engine object's wrapper, and the byte size
// that the scripting runtime reports for that instance's class.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

struct ManagedHandle;
struct ScriptingWrapper;

// The wrapper held directly (strong handle) or through the garbage-collector
// handle (weak); null when there is none or it was collected.
ScriptingWrapper* GetManagedInstance(const ManagedHandle& handle);

struct ManagedInstanceRuntimeCalls
{
    // The instance size of the object's managed class (class lookup and the
    // runtime's class_instance_size, resolved at start).
    int32_t (*instanceSize)(ScriptingWrapper* instance);
};

// Installs the runtime's call (null: none) and gives the previous one.
const ManagedInstanceRuntimeCalls* SetManagedInstanceRuntimeCalls(const ManagedInstanceRuntimeCalls* calls);
// 0 without an instance or without the runtime.
int32_t GetManagedInstanceSize(ScriptingWrapper* instance);

// Objects, boxing and the runtime's domains, threads and collector. Without a
// loaded runtime each answers null, 0 or false.
class Object;
struct MonoClass;
struct MonoDomain;
struct MonoThread;
struct ScriptingException;

int32_t GetManagedObjectSize(ScriptingWrapper* object);
// A new object bound to the native object as its wrapper (no constructor).
ScriptingWrapper* NewManagedObjectBound(MonoClass* klass, Object* native);
// The object is returned even when its constructor raised.
ScriptingWrapper* NewManagedObjectConstructed(MonoClass* klass, ScriptingException** exception);
ScriptingWrapper* NewManagedObjectBoundConstructed(MonoClass* klass, Object* native, ScriptingException** exception);
// A raised exception is logged without context.
void RunDefaultConstructorAndLog(ScriptingWrapper* object);
void RunManagedObjectInitializer(ScriptingWrapper* object);

ScriptingWrapper* BoxManagedValue(MonoClass* klass, void* value);
ScriptingWrapper* BoxManagedBool(bool value);
ScriptingWrapper* BoxManagedInt32(int32_t value);
ScriptingWrapper* BoxManagedUInt32(uint32_t value);
void* UnboxManagedObject(ScriptingWrapper* boxed);
// The value after the header when the boxed type is a boolean; false else.
bool ReadBoxedBool(ScriptingWrapper* boxed);
// The value after the header when the boxed type is an int32; -1 else.
int32_t ReadBoxedInt32(ScriptingWrapper* boxed);
inline void SetWrapperNativePointer(ScriptingWrapper* wrapper, void* native)
{
    wrapper->cachedNativePointer = native;
}
inline void* GetWrapperNativePointer(ScriptingWrapper* wrapper)
{
    return wrapper->cachedNativePointer;
}
inline ScriptingWrapper* NullManagedObjectOf(MonoClass*)
{
    return nullptr;
}
inline ScriptingWrapper* AsManagedObject(ScriptingWrapper* reference)
{
    return reference;
}

MonoDomain* GetManagedDomain();
MonoDomain* GetRootManagedDomain();
bool HasCurrentManagedDomain();
MonoThread* AttachManagedThread(MonoDomain* domain);
void DetachManagedThread(MonoThread* thread);
void CollectManagedGarbage(int32_t generation);
int32_t GetManagedGCMaxGeneration();
int64_t GetManagedGCUsedSize();
int64_t GetManagedGCHeapSize();
bool IsManagedDebuggerAttached();
