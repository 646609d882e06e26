#pragma once
// The scripting manager's binding of engine types to managed classes, rebuilt
// after every assembly load: for each engine type index the managed class
// that wraps objects of that type (its own or its nearest base's), and the
// sorted list from managed class to engine type.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Objects/GameManager.h"

class MonoManagerBase : public GlobalGameManager
{
public:
    // Takes manager slot 5.
    MonoManagerBase(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManagerBase() override;

    void RebuildManagedClassTables();
    // The engine type paired with exactly that class; null when none is.
    const TypeRecord* GetTypeForManagedClass(MonoClass* klass) const;
    // Appended as it is: the list is not sorted again.
    void AddManagedClassForType(const TypeRecord* type, MonoClass* klass);
    // Null past the table or where no managed class stands for the type.
    MonoClass* GetManagedClassForTypeIndex(uint32_t typeIndex) const;
    size_t GetManagedClassTypeCount() const { return m_ClassesByTypeIndex.size(); }
    void ClearManagedClassesByTypeIndex() { m_ClassesByTypeIndex.clear(); }

private:
    struct ClassTypePair
    {
        MonoClass* klass;
        const TypeRecord* type;
    };

    dynamic_array<MonoClass*> m_ClassesByTypeIndex{kMemMono};
    dynamic_array<ClassTypePair> m_ClassToType{kMemMono};
};

// The class of that name in "OrvixEngine.<module>Module.dll", in the first
// of the engine's module namespaces that has it.
MonoClass* FindEngineModuleClass(const char* className, const char* module);
// The class of the type, else of its nearest base type, that derives from
// the given managed "Object" class.
MonoClass* FindManagedClassForEngineType(const TypeRecord* type, MonoClass* objectClass);
// An object type's class from the manager's table; "int", "bool", "float"
// and the double record give the standard value classes; else null.
MonoClass* GetManagedClassForType(const TypeRecord* type);
// The inverse of GetManagedClassForType.
const TypeRecord* GetTypeForClass(MonoClass* klass);
// Stands for double; the type registry does not know it.
const TypeRecord& GetDoubleValueTypeRecord();
