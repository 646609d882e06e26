#pragma once
// Every engine object that managed code sees has at most one wrapper: made on
// first demand from the class registered for its type or its nearest base,
// and bound under the object lock, so that of two threads racing to bind one
// object both get the wrapper that was bound first.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

class Object;
struct TypeRecord;
struct MonoClass;
struct ScriptingArray;

// The class registered for the type or its nearest base; the root Object
// type's own entry is never used.
MonoClass* FindWrapperClassForEngineType(const TypeRecord* type);
// A new, unbound object of that class (no constructor run); null when none.
ManagedObjectRef NewManagedObjectForEngineType(const TypeRecord* type);
// The object's wrapper, made and bound on demand; null for a null object, a
// script object (its instance comes from script creation) or a type without
// a wrapper class.
ManagedObjectRef GetOrCreateManagedWrapper(Object* object);
// The wrapper in use afterwards: the given one, or the one bound first.
ManagedObjectRef BindManagedWrapperToObject(ManagedObjectRef wrapper, Object* object);
// 0 for null and for a wrapper whose object is gone.
int32_t GetInstanceIDFromManagedWrapper(ManagedObjectRef wrapper);
// Null for 0 and for an ID that names no object.
ManagedObjectRef InstanceIDToManagedWrapper(int32_t instanceID);

// As InstanceIDToManagedWrapper; with the loading-thread bit (0x800000) in
// the transfer options the lookup and the wrapper's creation hold the object
// lock, so that the object cannot go in between, and a miss loads through the
// store's thread-safe path.
inline constexpr uint32_t kTransferLoadingThread = 0x800000;
ManagedObjectRef InstanceIDToManagedWrapperThreaded(int32_t instanceID, uint32_t transferOptions);
// For native objects outside the object registry that keep a handle record
// at their start: the live wrapper, or a new one of the class, strongly held.
struct ManagedHandle;
ManagedObjectRef GetOrCreateHandleWrapper(ManagedHandle* record, MonoClass* klass);

// The creator behind GetManagedWrapper (ManagedWrapper.h): the native object
// is an engine Object.
ManagedObjectRef CreateManagedWrapperForObject(void* object);

// A managed array of the class registered for the type (or its nearest
// base), each element the wrapper of the object at that position (null stays
// null); null when the type has no class or no array can be made.
template<typename T> class dynamic_array;
ScriptingArray* ObjectArrayToManaged(const dynamic_array<Object*>& objects, const TypeRecord* type);
