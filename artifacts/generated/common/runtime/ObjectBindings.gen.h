#pragma once
// Native side of OrvixEngine.Object: cloning, destroying, naming, hide
// flags and the searches of live objects. Where a call needs its object, a
// null or dead wrapper raises NullReferenceException.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "artifacts/generated/common/runtime/InternalCallTable.h"

class Object;
struct Quaternionf;
struct ScriptingArray;
struct Vector3f;

namespace ObjectBindings
{
ManagedObjectRef Internal_CloneSingle(ManagedObjectRef source);
ManagedObjectRef Internal_CloneSingleWithParent(ManagedObjectRef source, ManagedObjectRef parent,
                                                uint8_t worldPositionStays);
ManagedObjectRef INTERNAL_CALL_Internal_InstantiateSingle(ManagedObjectRef source, const Vector3f& position,
                                                          const Quaternionf& rotation);
ManagedObjectRef INTERNAL_CALL_Internal_InstantiateSingleWithParent(ManagedObjectRef source, ManagedObjectRef parent,
                                                                    const Vector3f& position,
                                                                    const Quaternionf& rotation);
// Where managed code reads an engine object's InstanceID.
int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
void EnsureRunningOnMainThread();
void Destroy(ManagedObjectRef object, float delay);
void DestroyImmediate(ManagedObjectRef object, uint8_t allowDestroyingAssets);
ScriptingArray* FindObjectsOfType(ManagedObjectRef type);
ManagedStringRef get_name(ManagedObjectRef object);
void set_name(ManagedObjectRef object, ManagedStringRef name);
void DontDestroyOnLoad(ManagedObjectRef object);
int32_t get_hideFlags(ManagedObjectRef object);
void set_hideFlags(ManagedObjectRef object, int32_t flags);
void DestroyObject(ManagedObjectRef object, float delay);
ScriptingArray* FindSceneObjectsOfType(ManagedObjectRef type);
ScriptingArray* FindObjectsOfTypeIncludingAssets(ManagedObjectRef type);
ManagedStringRef ToString(ManagedObjectRef object);
bool DoesObjectWithInstanceIDExist(int32_t instanceID);

// The scene layer installs how an object is kept across scene loads; until
// then the call does nothing.
using DontDestroyOnLoadHandler = void (*)(Object& object);
void SetDontDestroyOnLoadHandler(DontDestroyOnLoadHandler handler);

extern const InternalCallEntry kInternalCalls[];
extern const size_t kInternalCallCount;
} // namespace ObjectBindings
