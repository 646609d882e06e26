#pragma once
// Fresh type and object registries for a test of engine objects: the named
// object bases are registered, the test adds its own classes between Begin
// and Finish, and End destroys whatever objects are left.
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
inline void BeginFreshObjectWorld()
{
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterNonObjectTypes();
    RegisterEditorExtensionClass();
    RegisterNamedObjectClass();
}

inline void FinishFreshObjectWorld()
{
    GetTypeRegistry()->InitializeAllTypes();
}

inline void EndFreshObjectWorld()
{
    dynamic_array<Object*> left(kMemTempAlloc);
    FindObjectsOfType(Object::GetClassType(), left, false);
    for (Object* object : left)
        DestroySingleObject(object);
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}
} // namespace orvix::test
