#include "Runtime/Serialization/SerializedData/DerivedClassRenames.h"

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

void RegisterRenamedSerializedFieldForDerivedClasses(const char* className, const char* oldName, const char* fieldName)
{
    const TypeRecord* base = FindTypeByName(className, 0);
    if (base == nullptr)
        return;
    dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
    // Mode 1 leaves every abstract class out, the named one included.
    FindDerivedClasses(base, concrete, 1);
    for (const TypeRecord* type : concrete)
        RegisterRenamedSerializedField(type->className, oldName, fieldName);
}
