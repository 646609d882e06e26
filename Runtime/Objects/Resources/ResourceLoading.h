#pragma once
// The synchronous loads by path behind the scripting calls "Load" and
// "LoadAll": each object found is loaded with its dependencies and handed out
// when its managed class is the requested one (a prefab gives its first
// component of that class).
#include <cstddef>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ObjectTypes.h"

class BuiltinResourceManager;
class EngineString;
struct ScriptingClass;
struct TypeRecord;
template<typename T> class dynamic_array;

// The first match under the exact path, or null. A null type raises
// NullReferenceException "(null)".
ManagedObjectRef LoadByPath(ManagedStringRef path, ManagedObjectRef type);
// Every match under the folder (or everything for an empty path), as an array
// of Object. A null path raises ArgumentException, a null type
// NullReferenceException; both give null.
ManagedArrayRef LoadAllByPath(ManagedStringRef path, ManagedObjectRef type);

// The built-in resource of the path and of the engine class nearest to the
// type, when its managed class is the type's or derives from it; else null.
// A null type raises NullReferenceException "(null)", an empty path
// ArgumentException "Invalid path".
ManagedObjectRef LoadBuiltinResource(BuiltinResourceManager* manager, ManagedObjectRef type, ManagedStringRef path);
// The engine class nearest to a managed class (null: none).
const TypeRecord* EngineTypeForManagedClass(ScriptingClass* klass);

// The objects an asynchronous load of the path brings in: each entry of the
// path (of the whole container for an empty path) with all it needs, without
// duplicates. The path is taken as given; nothing without a manager.
void CollectResourceLoadList(const EngineString& path, dynamic_array<InstanceID>& out);

// Whether the key lies under the folder: its first bytes are the folder's,
// ignoring A-Z case, and the key ends there, goes on with "/", or the folder
// itself ends with "/".
bool IsResourcePathInFolder(const char* key, size_t keySize, const char* folder, size_t folderSize);

// Work that must finish before loaded objects go to scripts (the procedural
// materials' queue); the loads call it after every search. Null: none.
using ResourceLoadCompletion = void (*)();
void SetResourceLoadCompletion(ResourceLoadCompletion completion);
