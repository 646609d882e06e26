#pragma once
// Destroying objects at once. DestroyObjectWithChecks is the one guarded
// entry: it refuses destructions that would break the scene (a component
// others depend on, a Transform, anything while a GameObject is being
// activated or deactivated or while immediate destruction is forbidden, an
// asset bundle), logs why, and otherwise removes a component or tears a
// GameObject down with its subtree. The unchecked forms below serve resource
// unloading and engine teardown. The dependency test and the script
// permission test are in RemoveComponent.h. Main thread only.
#include <cstddef>

#include "Runtime/Objects/ObjectTypes.h"

class GameObject;
class Object;
class ObjectDeleteBatch;

// Null does nothing; every refusal is logged as an error and leaves the
// object as it was. skipDependencyCheck lets a component go that others
// require; a Transform is refused all the same.
void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck);

// Deactivates, marks the subtree as being destroyed, detaches it from its
// parent and deletes it in batches of at most 256 objects.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Depth first, parent before children: marks each GameObject as being
// destroyed and adds its component count plus one to count. A GameObject
// being activated or deactivated is logged and its subtree skipped.
void MarkHierarchyForDestruction(GameObject& gameObject, size_t& count);
// Depth first, children before their parent: components in list order, then
// the GameObject; persistent objects are reported to the store as destroyed.
void CollectHierarchyForDeletion(GameObject& gameObject, ObjectDeleteBatch& batch);

// Deletes the objects the instance-ID map holds (nothing is loaded), in
// chunks of at most 256 under one lock hold each.
void DeleteObjectsByInstanceID(const InstanceID* ids, size_t count);
// No checks, messages or store reports: every component, then the
// GameObject, under the object lock.
void DeleteGameObjectImmediate(GameObject& gameObject);
// The same for the whole subtree, children first.
void DeleteHierarchyImmediate(GameObject& gameObject);
