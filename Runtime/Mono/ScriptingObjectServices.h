#pragma once
// The scripting layer's services on engine objects that the class bindings
// call: component searches by managed type, the script message sends, the
// searches of live objects, destruction, managed strings, the int class,
// arrays of references, wrapper binding and the scripting manager's assembly
// slots.
// They need the managed type system, so the runtime loader installs them;
// until then searches find nothing, strings are null and the rest does nothing.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

class GameObject;
class Object;
struct ScriptingArray;
struct ScriptingClass;

enum ComponentSearchDirection : int32_t
{
    kComponentSearchChildren = 0,
    kComponentSearchParents = 1,
};

// The request of a component search; the two further flags belong to the
// search itself, callers pass the values their call prescribes.
struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;
    ManagedObjectRef managedType = nullptr;
    // A managed list to fill, or null for a returned component or array.
    ManagedObjectRef resultList = nullptr;
    uint8_t recursive = 0;
    uint8_t singleResult = 0;
    uint8_t includeInactive = 0;
    int32_t direction = kComponentSearchChildren;
    // The result array's element type is the searched type.
    uint8_t typedResult = 0;
    uint8_t firstFurtherFlag = 0;
    uint8_t secondFurtherFlag = 0;
};

struct ScriptingObjectServiceCalls
{
    // A component, an array or the filled list; null when nothing is found.
    ManagedObjectRef (*findComponents)(const ComponentSearchRequest& request);
    ManagedObjectRef (*getComponentFastPath)(GameObject* gameObject, ManagedObjectRef managedType);
    ManagedObjectRef (*getComponentByName)(GameObject* gameObject, const char* className);
    void (*sendMessageUpwards)(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options);
    void (*sendMessage)(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options);
    void (*broadcastMessage)(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options);
    // Mode 0 all but hide flag 4, 1 scene objects only, 2 everything.
    ScriptingArray* (*findObjectsOfType)(ManagedObjectRef managedType, int32_t mode);
    void (*destroyObject)(int32_t instanceID, float seconds);
    void (*destroyObjectImmediate)(Object* object, bool allowDestroyingAssets);
    // The wrapper in use afterwards: the given one, or one bound before it.
    ManagedObjectRef (*bindManagedWrapper)(ManagedObjectRef wrapper, Object* object);
    ManagedStringRef (*newString)(const char* text, int32_t byteLength);
    ScriptingClass* (*int32Class)();
    // Stores a reference element through the collector's write barrier.
    void (*setArrayObject)(ScriptingArray* array, int index, ManagedObjectRef value);
    // The scripting manager's assembly slots: the name is empty when the
    // slot holds no loaded assembly.
    int32_t (*assemblySlotCount)();
    void (*assemblySlot)(int32_t index, const char*& name, int32_t& kind);
    // The element class of string arrays (System.String).
    ScriptingClass* (*stringClass)();
    // Only assets loaded from a file; they load again on next use.
    void (*unloadAsset)(Object* object);
};

// Installs the runtime's calls (null: none) and returns the previous set.
const ScriptingObjectServiceCalls* SetScriptingObjectServiceCalls(const ScriptingObjectServiceCalls* calls);

ManagedObjectRef FindComponentsForScripting(const ComponentSearchRequest& request);
ManagedObjectRef GetComponentFastPathForScripting(GameObject* gameObject, ManagedObjectRef managedType);
ManagedObjectRef GetComponentByNameForScripting(GameObject* gameObject, const char* className);
void SendMessageUpwardsForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value,
                                    int32_t options);
void SendMessageForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options);
void BroadcastMessageForScripting(GameObject* gameObject, const char* method, ManagedObjectRef value, int32_t options);
ScriptingArray* FindObjectsOfTypeForScripting(ManagedObjectRef managedType, int32_t mode);
// Nothing for instance ID 0.
void DestroyObjectForScripting(int32_t instanceID, float seconds);
void DestroyObjectImmediateForScripting(Object* object, bool allowDestroyingAssets);
void UnloadAssetForScripting(Object* object);
// Null without a runtime.
ManagedObjectRef BindManagedWrapper(ManagedObjectRef wrapper, Object* object);
ManagedStringRef NewManagedString(const char* text);
ManagedStringRef NewManagedStringLen(const char* text, int32_t byteLength);
// The element class of int arrays (System.Int32).
ScriptingClass* GetManagedInt32Class();
// The element class of string arrays (System.String).
ScriptingClass* GetManagedStringClass();
// Without a runtime the reference is stored directly into the element.
void SetManagedArrayObject(ScriptingArray* array, int index, ManagedObjectRef value);

enum ManagedAssemblyKind : int32_t
{
    kManagedAssemblyUser = 1,
};
// 0 without a scripting manager; a slot outside the count is empty.
int32_t GetManagedAssemblySlotCount();
void GetManagedAssemblySlot(int32_t index, const char*& name, int32_t& kind);
