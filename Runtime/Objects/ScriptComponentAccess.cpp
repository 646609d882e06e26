#include "Runtime/Objects/ScriptComponentAccess.h"

#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/TypeRegistry.h"

const TypeRecord* GetMonoBehaviourType()
{
    // Looked up each time: the registry is rebuilt between engine runs.
    const TypeRecord* type = FindTypeByName("MonoBehaviour", 0);
    return type != nullptr && type->typeIndex != kNoTypeIndex ? type : nullptr;
}

bool IsScriptComponentType(const TypeRecord* type)
{
    const TypeRecord* monoBehaviour = GetMonoBehaviourType();
    return type != nullptr && monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour);
}

bool IsScriptComponent(const Object& object)
{
    return IsScriptComponentType(object.GetType());
}

ScriptingClass* GetComponentManagedClass(const Component& component)
{
    if (IsScriptComponent(component))
        return GetScriptComponentServices().GetScriptClass(component);
    return GetManagedClassOfEngineType(component.GetType());
}
