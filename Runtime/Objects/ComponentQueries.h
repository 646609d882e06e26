#pragma once
// GameObject-level component searches over the component list and the
// Transform tree, the scene-wide lookups by tag, the engine-message
// broadcast and the hierarchy path used in messages. Main thread only.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

class Component;
class GameObject;
class Object;
class Transform;
struct MessageData;
struct MessageDescriptor;
struct TypeRecord;
template<typename T> class dynamic_array;

// First component of class K on the GameObject or an ancestor's; null
// without a Transform or when none matches.
Component* GetComponentInParents(GameObject* gameObject, const TypeRecord* type);
Component* GetComponentExactInParents(GameObject* gameObject, const TypeRecord* type);

// Depth first in child order, the GameObject's own components first. A
// GameObject's own components are taken only when it is active in the
// hierarchy or includeInactive is set; descendants are always visited.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Component*>& out);
// The same without the activity test.
void GetComponentsDerivedInChildren(GameObject* gameObject, const TypeRecord* type, dynamic_array<Component*>& out);
void GetComponentsExactInChildren(GameObject* gameObject, const TypeRecord* type, dynamic_array<Component*>& out);

int CountComponentsOfType(const GameObject* gameObject, const TypeRecord* type);

class MonoScript;
// For a class other than MonoBehaviour, its first component. For
// MonoBehaviour, the first script component whose managed object's class
// is the script's class or derives from it; null without a script.
Component* GetComponentOfTypeOrScript(GameObject* gameObject, const TypeRecord* type, const MonoScript* script);

// The Transform of a GameObject or of a component's GameObject; null otherwise.
Transform* GetTransformOfObject(Object* object);

// Every GameObject that still exists and is active in the hierarchy gets
// the message; IDs are copied first so receivers may destroy objects.
void SendMessageToAllActiveGameObjects(const MessageDescriptor& message, MessageData& data);

// The first GameObject of the active tagged list with the tag, or null.
GameObject* FindGameObjectWithTag(uint32_t tag);
// The first enabled Camera on an active "MainCamera"-tagged GameObject.
Component* FindMainCamera();

// Names from the root down to the object's GameObject, "/" apart; empty for
// objects that are neither GameObjects nor components.
EngineString GetHierarchyPath(Object* object);
EngineString GetHierarchyPathForMessage(Object* object);

// "<name> (OrvixEngine.<class>)"; "null" for null. A script component
// shows its script's full class name instead.
EngineString ObjectToDisplayString(const Object* object);

// Appends the GameObject, its components and, recursively, its children's
// GameObjects, leaving out whatever shares a hide-flag bit with the mask; a
// GameObject that shares one is left out with everything below it.
void CollectHierarchyObjectsByHideFlags(GameObject* gameObject, uint32_t mask, dynamic_array<Object*>& out);

// Reset, AdjustDefaultsAfterReset, then AwakeAfterLoad with the default mode.
void ResetAndAwakeObject(Object& object);
// Reset, SetName, AwakeAfterLoad as after an added component.
void InitializeNewObject(Object& object, const char* name);
// The same for a GameObject, which is then activated.
void InitializeNewGameObject(GameObject& gameObject, const char* name);

struct ScriptingString;
// The tag value of a name coming from a script, or -1 after logging an error
// with the context's instance ID (0 without a context).
int32_t TagFromManagedStringOrLog(ScriptingString* name, const Object* context);

// The scripting runtime installs how an argument exception is raised; until
// then its text is reported as an engine error.
void SetTagArgumentExceptionRaiser(void (*raiser)(const char* message));
// The tag value of a name from a script; -1 after raising a managed
// exception (argument exception for a null or empty name, the engine's own
// for an undefined tag).
int32_t TagFromManagedStringOrThrow(ScriptingString* name);
